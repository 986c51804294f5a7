#pragma once

#include <QString>
#include <QVariantMap>

// Where the library's local notifications go (a finished Dropbox import). The application's
// notification service installs itself at start-up: the in-app banner while active, a desktop
// notification otherwise. Without one, the notice is logged. Main thread only.
class LocalNotificationService
{
public:
    virtual ~LocalNotificationService() = default;
    // Shows the notice at once: alertBody is its text, userInfo carries "title" and "detail".
    virtual void presentLocalNotificationNow(const QString &alertBody, const QVariantMap &userInfo) = 0;

    // The installed service, else one that logs.
    static LocalNotificationService &current();
    static void install(LocalNotificationService *service); // nullptr uninstalls
};

#pragma once

#include <QString>

// Where any layer posts a local notification (a title and a detail line): the application
// installs one at start-up. Main thread.
class LocalNotifications
{
public:
    virtual ~LocalNotifications() = default;
    virtual void post(const QString &title, const QString &detail) = 0;

    // Null while none is installed.
    static LocalNotifications *current();
    // nullptr uninstalls.
    static void setCurrent(LocalNotifications *notifications);
};

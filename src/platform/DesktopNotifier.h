#pragma once

#include <QDBusConnection>
#include <QString>

// A notice on the desktop through the freedesktop notification service on the session bus.
// Without a session bus it shows nothing. Never blocks. Main thread only.
class DesktopNotifier final
{
public:
    static inline const QString Service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString Path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString Interface = QStringLiteral("org.freedesktop.Notifications");
    static constexpr int ExpireMs = 5000;

    explicit DesktopNotifier(const QDBusConnection &connection = QDBusConnection::sessionBus());

    // False when there is no bus to send it on.
    bool notify(const QString &title, const QString &detail);

private:
    QDBusConnection connection_;
};

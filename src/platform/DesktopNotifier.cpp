/*
 * Shows a notice by sending one Notify call on the bus without waiting for its reply, returning
 * false only when there is no connection.
 */
#include "platform/DesktopNotifier.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QVariantMap>

DesktopNotifier::DesktopNotifier(const QDBusConnection &connection)
    : connection_(connection)
{
}

bool DesktopNotifier::notify(const QString &title, const QString &detail)
{
    if (!connection_.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    // Follows the Notify signature: application name, replaces-id 0 for a new notice, icon,
    // summary, body, no actions, no hints, expiry in ms.
    call << QCoreApplication::applicationName() << quint32(0) << QStringLiteral("reelcast") << title << detail
         << QStringList() << QVariantMap() << qint32(ExpireMs);
    // True means the message was queued, not that it was shown.
    return connection_.send(call);
}

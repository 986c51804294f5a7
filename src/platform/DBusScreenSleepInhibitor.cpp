#include "platform/DBusScreenSleepInhibitor.h"

#include "platform/MainThread.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

QS_DEFINE_LOGGING(DBusScreenSleepInhibitor, 7)

namespace {
constexpr int CallTimeoutMs = 5000;
}

DBusScreenSleepInhibitor::DBusScreenSleepInhibitor(const QDBusConnection &connection, QObject *parent)
    : QObject(parent)
    , connection_(connection)
{
}

DBusScreenSleepInhibitor::~DBusScreenSleepInhibitor()
{
    release();
}

void DBusScreenSleepInhibitor::setInhibited(bool inhibited)
{
    if (!isMainThread()) {
        QSLogError("screen sleep changed off the main thread - ignored");
        return;
    }
    wanted_ = inhibited;
    update();
}

void DBusScreenSleepInhibitor::update()
{
    if (pending_)
        return; // looked at again when the reply comes
    if (!wanted_) {
        release();
        return;
    }
    if (cookie_)
        return;
    if (!connection_.isConnected()) {
        if (!reportedUnavailable_)
            QSLogInfo("no session bus - screen sleep is left to the system");
        reportedUnavailable_ = true;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Inhibit"));
    call << QStringLiteral("Reelcast") << QStringLiteral("Playing or serving a movie");
    pending_ = true;
    auto *watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        pending_ = false;
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            if (!reportedUnavailable_)
                QSLogInfo("no screensaver to keep the screen awake: %@", reply.error().message());
            reportedUnavailable_ = true;
            return;
        }
        cookie_ = reply.value();
        reportedUnavailable_ = false;
        QSLogDebug("screen sleep inhibited");
        update();
    });
}

void DBusScreenSleepInhibitor::release()
{
    if (!cookie_)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("UnInhibit"));
    call << *cookie_;
    cookie_.reset();
    connection_.send(call);
    QSLogDebug("screen sleep allowed again");
}

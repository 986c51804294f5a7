/*
 * Keeps one freedesktop screensaver inhibition in step with the wanted flag without blocking.
 * setInhibited records the wish and calls update(), which sends at most one asynchronous Inhibit
 * at a time. Its reply stores the cookie and runs update() again, so a wish that changed while
 * waiting is honoured then. release() sends UnInhibit with the cookie and forgets it. The
 * destructor hands an Inhibit still in flight to a watcher owned by the application, which gives
 * the cookie back when it arrives.
 */
#include "platform/DBusScreenSleepInhibitor.h"

#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <memory>
#include <utility>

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
    if (!pendingInhibit_)
        return;
    // An inhibition granted after we are gone would hold the screen awake until the application
    // quits: give it back as soon as its cookie comes, once.
    auto givenBack = std::make_shared<bool>(false);
    // Captures copies of the pending call and the connection, not this, because it runs after the
    // object is gone.
    const auto giveBack = [givenBack, pending = *pendingInhibit_, connection = connection_] {
        // The shared flag lets the finished slot and the isFinished check below both call this
        // while UnInhibit is still sent at most once.
        if (std::exchange(*givenBack, true))
            return;
        const QDBusPendingReply<uint> reply = pending;
        if (reply.isError())
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("UnInhibit"));
        call << reply.value();
        QDBusConnection(connection).send(call);
    };
    // Parented to the application so it outlives this object; it deletes itself once it has
    // answered.
    auto *orphan = new QDBusPendingCallWatcher(*pendingInhibit_, QCoreApplication::instance());
    QObject::connect(orphan, &QDBusPendingCallWatcher::finished, orphan, [orphan, giveBack] {
        orphan->deleteLater();
        giveBack();
    });
    // Qt tells a second watcher nothing of a reply that came before it was made: that one is
    // given back here.
    if (orphan->isFinished()) {
        giveBack();
        orphan->deleteLater();
    }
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
    // No new call and no release while Inhibit is in flight. For example, setInhibited(true) then
    // setInhibited(false) before the reply: the reply stores the cookie, update() sees wanted_
    // false, and release() gives it back.
    if (pendingInhibit_)
        return; // looked at again when the reply comes
    if (!wanted_) {
        release();
        return;
    }
    if (cookie_)
        return;
    // reportedUnavailable_ logs a run of failures once; a granted inhibition clears it again.
    if (!connection_.isConnected()) {
        if (!reportedUnavailable_)
            QSLogInfo("no session bus - screen sleep is left to the system");
        reportedUnavailable_ = true;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Inhibit"));
    call << QStringLiteral("Reelcast") << QStringLiteral("Playing or serving a movie");
    // With the timeout, a call nobody answers ends as an error reply after 5 s instead of staying
    // pending.
    pendingInhibit_ = connection_.asyncCall(call, CallTimeoutMs);
    auto *watcher = new QDBusPendingCallWatcher(*pendingInhibit_, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        // Cleared before update() below, which would otherwise return at once.
        pendingInhibit_.reset();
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
    // Sent without waiting for a reply; the cookie is forgotten either way.
    cookie_.reset();
    connection_.send(call);
    QSLogDebug("screen sleep allowed again");
}

#pragma once

#include "platform/Logger.h"
#include "platform/ScreenSleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QObject>
#include <optional>

// The screen-sleep policy over the freedesktop screensaver's Inhibit / UnInhibit on the session bus.
// Where no session bus answers, or no screensaver serves the name there, it does nothing. Calls
// never block: the inhibition is taken when the reply comes, and released at once if it was no
// longer wanted by then. Main thread only.
class DBusScreenSleepInhibitor final : public QObject, public ScreenSleepInhibitor
{
    QS_DECLARE_LOGGING
public:
    static inline const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
    static inline const QString Path = QStringLiteral("/org/freedesktop/ScreenSaver");
    static inline const QString Interface = QStringLiteral("org.freedesktop.ScreenSaver");

    explicit DBusScreenSleepInhibitor(const QDBusConnection &connection = QDBusConnection::sessionBus(),
                                      QObject *parent = nullptr);
    ~DBusScreenSleepInhibitor() override; // releases an inhibition it holds or is being granted

    void setInhibited(bool inhibited) override;
    bool isInhibited() const override { return wanted_; }
    // Whether the screensaver holds an inhibition of ours now.
    bool holdsInhibition() const { return cookie_.has_value(); }

private:
    void update();
    void release();

    QDBusConnection connection_;
    bool wanted_ = false;
    std::optional<QDBusPendingCall> pendingInhibit_;
    bool reportedUnavailable_ = false;
    std::optional<uint> cookie_;
};

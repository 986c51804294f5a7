#pragma once

#include "platform/Logger.h"

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <memory>

class QDBusMessage;

// The desktop's fingerprint service, fprintd, over a D-Bus connection (the system bus in the
// application, where polkit decides who may use the reader). Every call is asynchronous and every
// answer comes back on the main thread: the main thread never waits on the service. Readers are
// used for the user this process runs as. One verification at a time. Main thread only.
class FprintdClient final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString Service = QStringLiteral("net.reactivated.Fprint");
    static inline const QString ManagerPath = QStringLiteral("/net/reactivated/Fprint/Manager");
    static inline const QString ManagerInterface = QStringLiteral("net.reactivated.Fprint.Manager");
    static inline const QString DeviceInterface = QStringLiteral("net.reactivated.Fprint.Device");

    enum class Outcome {
        Match,     // an enrolled finger was read
        NoMatch,   // a finger was read and matched none
        Cancelled, // cancel() ended it
        Failed,    // no reader, no prints, refused, or the service failed or left
    };

    explicit FprintdClient(const QDBusConnection &connection, QObject *parent = nullptr);
    // A verification still running is stopped and the reader released; its end is not reported.
    ~FprintdClient() override;

    // Whether the default reader holds prints of this user. Answered once.
    void findReader(std::function<void(bool found)> answer);

    // Claims the default reader, verifies any enrolled finger of this user, then stops the
    // verification and releases the reader. `retry` hears each reading the person may repeat
    // (fprintd's status, e.g. "verify-swipe-too-short"); `done` is called once, after the release,
    // or at once when the service has left. While one runs, another ends at once with Failed.
    void verify(std::function<void(const QString &status)> retry, std::function<void(Outcome)> done);
    // A running verification ends with Cancelled as soon as the service has answered its last call.
    void cancel();
    bool isVerifying() const { return session_ != nullptr; }

    // Called each time the service gains an owner: started, restarted or started on demand.
    void setServiceStartedHandler(std::function<void()> handler) { serviceStarted_ = std::move(handler); }

private Q_SLOTS:
    void nameOwnerChanged(const QDBusMessage &message);
    void verifyStatus(const QDBusMessage &message);

private:
    struct Session;

    // Sends and hands the reply (or the error) to `answer` on the main thread, never at once.
    void ask(const QDBusMessage &message, std::function<void(const QDBusMessage &reply)> answer);
    void call(const QString &path, const QString &interface, const QString &method, const QVariantList &arguments,
              std::function<void(const QDBusMessage &reply)> answer);
    void advance();
    void deviceFound(const QDBusMessage &reply);
    void claimed(const QDBusMessage &reply);
    void verifyStarted(const QDBusMessage &reply);
    void verifyStopped(const QDBusMessage &reply);
    void released(const QDBusMessage &reply);
    void finish();

    QDBusConnection connection_;
    std::unique_ptr<Session> session_;
    std::function<void()> serviceStarted_;
};

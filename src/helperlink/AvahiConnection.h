#pragma once

#include "platform/Logger.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QString>
#include <memory>

struct AvahiClient;
struct AvahiGLibPoll;

// The process's link to the avahi daemon: one avahi client whose callbacks run on the main
// thread (avahi's GLib poll on the default main context, which Qt's event loop runs). When the
// daemon goes away the client is made anew and waits for it (a client that cannot be made at all,
// for want of a bus, is tried again every 5 s); users free their avahi objects on lost() and make
// them again on running(). Main thread only.
class AvahiConnection final : public QObject, public std::enable_shared_from_this<AvahiConnection>
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    // The connection, made on first use and kept while someone holds it. A connection whose
    // client could not be made (no system bus) tries again here.
    static std::shared_ptr<AvahiConnection> shared();
    ~AvahiConnection() override;

    // The client while the daemon answers, else null.
    AvahiClient *client() const { return running_ ? client_ : nullptr; }
    bool isRunning() const { return running_; }
    // False when not even a waiting client could be made.
    bool hasClient() const { return client_ != nullptr; }
    // Why the daemon cannot be used; empty while running.
    QString error() const { return error_; }

signals:
    // The daemon answers (again): make your avahi objects.
    void running();
    // The daemon is gone or the client failed: free your avahi objects now, the client goes next.
    void lost();

private:
    AvahiConnection();
    void connectClient();
    void clientStateChanged(AvahiClient *client, int state);
    struct Callbacks; // the C callbacks, in the source file

    AvahiGLibPoll *poll_ = nullptr;
    AvahiClient *client_ = nullptr;
    bool running_ = false;
    bool creating_ = false;
    Scheduler::TaskId reconnectTask_ = 0;
    QString error_;
};

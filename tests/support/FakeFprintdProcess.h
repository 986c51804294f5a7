#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The stand-in fingerprint service (tests/fixtures/fprintd) as a child process on the system bus
// that DBUS_SYSTEM_BUS_ADDRESS names (a PrivateSystemBus). The test plays the finger: it sends
// the statuses a reader would. Ended when this goes. Main thread only.
class FakeFprintdProcess
{
public:
    struct Options
    {
        bool reader = true;
        QStringList fingers{QStringLiteral("right-index-finger")}; // none: no prints
        QString refuseClaim; // an fprintd error name without its prefix, e.g. "AlreadyInUse"
    };

    FakeFprintdProcess();
    explicit FakeFprintdProcess(const Options &options);
    ~FakeFprintdProcess();
    FakeFprintdProcess(const FakeFprintdProcess &) = delete;
    FakeFprintdProcess &operator=(const FakeFprintdProcess &) = delete;

    // Starts it and waits until it owns its name on the bus (running the event loop meanwhile).
    bool start();
    bool isRunning() const { return process_.state() == QProcess::Running; }

    // The method calls it has answered so far, in order ("Claim ''", "VerifyStart any", ...), with
    // each refusal on a line of its own after its call ("  refused: AlreadyInUse").
    QStringList calls();
    // Sends VerifyStatus(result, done), as the reader does while a verification runs.
    void sendStatus(const QString &result, bool done);
    // Leaves the bus at once, as a crash would, holding whatever it holds; returns once the bus
    // has seen it go.
    void quit();

private:
    void read();
    void waitUntilGone();

    Options options_;
    QProcess process_;
    QStringList lines_;
    QByteArray partial_;
};

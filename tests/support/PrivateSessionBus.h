#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// A session bus of a test's own: dbus-daemon with a private configuration, listening in a
// temporary folder, with HOME, the XDG folders and an in-memory settings backend in that folder,
// so that the user's own bus, keyring and address books are never touched. Nothing is activated
// on it (the desktop's service files are not read) except what the test writes into
// serviceFolder() before start(). The services it starts go with it, and with this process
// even when that dies without its destructors running. Where a program is missing or does not
// come up, the call says why (why()), for the test to skip or fail.
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    bool start();
    QString why() const { return why_; }
    QString address() const { return address_; }
    QString home() const { return home_; }
    // The folder of .service files the bus activates from; filled before start().
    QString serviceFolder() const;
    // What the programs it starts see: this bus, HOME and the XDG folders.
    QProcessEnvironment environment() const { return environment_; }
    // A connection of the test's own to the bus (not the process's session bus).
    QDBusConnection connection() const;

    // Points this process's session bus, HOME and XDG folders at the session, so that the
    // programs it starts (and this process's own first use of the session bus) use them; the
    // destructor puts the old values back.
    void exportEnvironment();

    // Starts a program on the bus and answers it (null, with why(), when it does not start).
    QProcess *startService(const QString &program, const QStringList &arguments,
                           const QByteArray &input = QByteArray());
    // Waits until the name is owned; false (with why()) when the service stops first or a
    // generous guard passes.
    bool waitForName(const QString &name, QProcess *service);
    // Ends a service it started (and what that started), at once.
    void stop(QProcess *service);

private:
    QTemporaryDir dir_;
    QString home_;
    QString address_;
    QString why_;
    QProcessEnvironment environment_;
    std::unique_ptr<QProcess> bus_;
    std::vector<std::unique_ptr<QProcess>> services_;
    QHash<QByteArray, QByteArray> saved_;
    QString connectionName_;
};

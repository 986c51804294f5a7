#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus daemon of the test's own standing for the system bus: while it lives,
// DBUS_SYSTEM_BUS_ADDRESS points this process and the processes it starts at it, never at the
// machine's own bus. Qt keeps the first system bus connection a process makes: make this before
// anything reaches for the system bus, and make one per process.
class PrivateSystemBus
{
public:
    PrivateSystemBus();
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus &) = delete;
    PrivateSystemBus &operator=(const PrivateSystemBus &) = delete;

    bool isRunning() const { return !address_.isEmpty(); }
    // Why it is not running.
    QString error() const { return error_; }
    QString address() const { return address_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QString error_;
    QByteArray previousAddress_;
    bool hadAddress_ = false;
};

/*
 * Starts a private dbus-daemon configured as a system bus and points DBUS_SYSTEM_BUS_ADDRESS at it
 * for as long as the object lives. The constructor saves the variable's old state, writes a
 * permissive configuration into a temporary folder, starts the daemon, reads the address it prints
 * and only then exports it. On any failure it stops early with error_ set, leaving address_ empty.
 * The destructor restores the variable and terminates the daemon.
 */
#include "support/PrivateSystemBus.h"

#include <QFile>
#include <QStandardPaths>

namespace {
// Applies separately to the daemon's start and to each wait for output, so reading the address can
// take more than one such wait.
constexpr int StartTimeoutMs = 20000;
const QByteArray AddressVariable = "DBUS_SYSTEM_BUS_ADDRESS";
} // namespace

// Whether the variable was set is kept apart from its value, so that an unset variable and one set
// to an empty value are each restored as they were.
PrivateSystemBus::PrivateSystemBus()
    : hadAddress_(qEnvironmentVariableIsSet(AddressVariable.constData()))
{
    previousAddress_ = qgetenv(AddressVariable.constData());
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        error_ = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    // The configuration lives in the temporary folder, so it goes away with the object.
    QFile config(dir_.filePath(QStringLiteral("system.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write the bus configuration");
        return;
    }
    // Anyone on this bus may own any name and call anyone: the test plays every part.
    config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig><type>system</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                                "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                                "<allow own=\"*\"/>"
                                "</policy></busconfig>\n")
                     .arg(dir_.path())
                     .toUtf8());
    config.close();
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With --print-address=1 the daemon writes its address to standard output. It is the only way
    // to learn it, since listening on unix:dir lets the daemon choose the socket's name inside the
    // folder.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                   QStringLiteral("--config-file=") + config.fileName()});
    if (!daemon_.waitForStarted(StartTimeoutMs)) {
        error_ = QStringLiteral("dbus-daemon did not start");
        return;
    }
    // Waits until a whole line has arrived; it stops early when a wait times out or the daemon
    // exits, and the empty read below reports that.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(StartTimeoutMs)) {
    }
    const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address.isEmpty()) {
        error_ = QStringLiteral("dbus-daemon gave no address");
        return;
    }
    address_ = address;
    // The variable is set only on success, so a failed construction leaves the environment as it
    // was.
    qputenv(AddressVariable.constData(), address_.toUtf8());
}

PrivateSystemBus::~PrivateSystemBus()
{
    if (hadAddress_)
        qputenv(AddressVariable.constData(), previousAddress_);
    else
        qunsetenv(AddressVariable.constData());
    // Also covers a daemon that started but gave no address.
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        daemon_.waitForFinished();
    }
}

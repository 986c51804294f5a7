/*
 * Runs a dbus-daemon of its own in a temporary folder, with a home and XDG folders beneath it. It
 * hands out a connection, an environment and service processes tied to that bus. start() must
 * succeed first, since startService(), waitForName() and exportEnvironment() rely on the address
 * and environment_ it fills. The destructor closes the connection, stops services_ from the last
 * started to the first, then stops the daemon. It finally restores each variable that
 * exportEnvironment() saved.
 */
#include "support/PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
// A guard against a hang only: a busy machine may take its time starting the services.
constexpr int StartGuardMs = 90000;
// The variables that exportEnvironment() points at the private bus and home, and that the
// destructor puts back.
const QByteArray Variables[] = {"DBUS_SESSION_BUS_ADDRESS", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "GSETTINGS_BACKEND"};
} // namespace

PrivateSessionBus::PrivateSessionBus()
    : connectionName_(QStringLiteral("private-session-bus-%1").arg(quintptr(this)))
{
    // Made at construction, so service files can be placed there before start() runs the daemon.
    QDir().mkpath(serviceFolder());
}

PrivateSessionBus::~PrivateSessionBus()
{
    QDBusConnection::disconnectFromBus(connectionName_);
    // Stops the last started service first.
    for (auto it = services_.rbegin(); it != services_.rend(); ++it)
        stop(it->get());
    if (bus_ && bus_->state() != QProcess::NotRunning) {
        bus_->terminate();
        if (!bus_->waitForFinished(10000)) {
            bus_->kill();
            bus_->waitForFinished(10000);
        }
    }
    // A null saved value stands for a variable that exportEnvironment() found unset, so it is
    // unset again rather than set empty.
    for (auto it = saved_.constBegin(); it != saved_.constEnd(); ++it) {
        if (it.value().isNull())
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
}

QString PrivateSessionBus::serviceFolder() const
{
    return dir_.path() + QStringLiteral("/services");
}

QDBusConnection PrivateSessionBus::connection() const
{
    // Looks the connection up by name; it is connected only once start() has made it.
    return QDBusConnection(connectionName_);
}

bool PrivateSessionBus::start()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        why_ = QStringLiteral("dbus-daemon is not installed (scripts/install-deps installs it)");
        return false;
    }
    if (!dir_.isValid()) {
        why_ = QStringLiteral("no temporary folder");
        return false;
    }
    home_ = dir_.path() + QStringLiteral("/home");
    // The services get a home and XDG folders here, kept apart from the user's own.
    for (const char *sub : {"/.local/share", "/.config", "/.cache", "/run"})
        QDir().mkpath(home_ + QLatin1String(sub));
    // XDG_RUNTIME_DIR must be owner-only (0700), as the XDG base directory rules require of it.
    QFile::setPermissions(home_ + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QFile config(dir_.path() + QStringLiteral("/bus.conf"));
    if (!config.open(QIODevice::WriteOnly)) {
        why_ = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    // Everyone may talk and own names; only the test's own service files are activated, and an
    // activation that never completes outlasts every wait of a test.
    config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=%1</listen>\n"
                                "  <auth>EXTERNAL</auth>\n  <servicedir>%2</servicedir>\n"
                                "  <limit name=\"service_start_timeout\">600000</limit>\n"
                                "  <policy context=\"default\">\n"
                                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n"
                                "</busconfig>\n")
                     .arg(dir_.path().toHtmlEscaped(), serviceFolder().toHtmlEscaped())
                     .toUtf8());
    config.close();

    bus_ = std::make_unique<QProcess>();
    bus_->setProcessChannelMode(QProcess::SeparateChannels);
    // Goes with this process even when it dies without its destructors running.
    bus_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // --print-address=1 writes the listening address as one line on standard output, which the
    // wait below reads.
    bus_->start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                         QStringLiteral("--print-address=1")});
    QByteArray printed;
    const bool listening = QTest::qWaitFor(
        [this, &printed] {
            printed += bus_->readAllStandardOutput();
            // Stops waiting at the first full line or once the daemon has exited; a daemon that
            // exits without printing leaves address_ empty and reports its standard error below.
            return printed.contains('\n') || bus_->state() == QProcess::NotRunning;
        },
        StartGuardMs);
    // Only the first line counts, trimmed of its newline.
    address_ = QString::fromUtf8(printed).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!listening || address_.isEmpty()) {
        why_ = QStringLiteral("dbus-daemon did not start: %1").arg(QString::fromUtf8(bus_->readAllStandardError()));
        return false;
    }

    // The services' environment is the system one, with the bus address and every home folder
    // pointed into the temporary folder.
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    environment_.insert(QStringLiteral("HOME"), home_);
    environment_.insert(QStringLiteral("XDG_DATA_HOME"), home_ + QStringLiteral("/.local/share"));
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_ + QStringLiteral("/.config"));
    environment_.insert(QStringLiteral("XDG_CACHE_HOME"), home_ + QStringLiteral("/.cache"));
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_ + QStringLiteral("/run"));
    // No dconf on this bus: settings stay in memory.
    environment_.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));

    // A named connection of its own leaves the process's usual session bus connection untouched.
    QDBusConnection connection = QDBusConnection::connectToBus(address_, connectionName_);
    if (!connection.isConnected()) {
        why_ = QStringLiteral("cannot connect to the private bus: %1").arg(connection.lastError().message());
        return false;
    }
    return true;
}

QProcess *PrivateSessionBus::startService(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    auto process = std::make_unique<QProcess>();
    // Services started on a desktop's behalf never reach for an X display of their own, and run as
    // a desktop runs them: the test's fatal GLib criticals are for the test process.
    QProcessEnvironment environment = environment_;
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("G_DEBUG"));
    process->setProcessEnvironment(environment);
    // Without input the service reads the null device, so it never waits on a terminal; with
    // input, standard input stays a pipe that is written once the service starts.
    if (input.isEmpty())
        process->setStandardInputFile(QProcess::nullDevice());
    // A group of its own, so that what it spawns goes with it; and it goes with this process
    // even when that dies without its destructors running (the services outlive their bus).
    process->setChildProcessModifier([] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    process->start(program, arguments);
    if (!process->waitForStarted(StartGuardMs)) {
        why_ = QStringLiteral("%1 did not start: %2").arg(program, process->errorString());
        return nullptr;
    }
    if (!input.isEmpty()) {
        process->write(input);
        // Closing the pipe lets the service see the end of its input.
        process->closeWriteChannel();
    }
    // Owned here until the destructor, so the returned pointer stays valid as long as this object.
    services_.push_back(std::move(process));
    return services_.back().get();
}

bool PrivateSessionBus::waitForName(const QString &name, QProcess *service)
{
    QDBusConnection bus = connection();
    bool registered = false;
    // The watcher listens before the check below, so a name taken between the two is not missed.
    QDBusServiceWatcher watcher(name, bus, QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &watcher, [&registered] { registered = true; });
    // Owned before the watcher listened.
    if (bus.interface()->isServiceRegistered(name).value())
        registered = true;
    // A timeout leaves registered false with the service still running, which picks the second
    // message below.
    static_cast<void>(QTest::qWaitFor([&] { return registered || service->state() == QProcess::NotRunning; }, StartGuardMs));
    if (registered)
        return true;
    why_ = service->state() == QProcess::NotRunning
        ? QStringLiteral("%1 stopped before it owned %2: %3")
              .arg(service->program(), name, QString::fromUtf8(service->readAllStandardError()).trimmed())
        : QStringLiteral("%1 did not own %2 within %3 s").arg(service->program(), name).arg(StartGuardMs / 1000);
    return false;
}

void PrivateSessionBus::stop(QProcess *service)
{
    if (!service || service->state() == QProcess::NotRunning)
        return;
    // setsid() in startService made the service's pid its process group id, so -group signals
    // everything it spawned too.
    const pid_t group = pid_t(service->processId());
    ::kill(-group, SIGTERM);
    // The group gets SIGKILL when SIGTERM has not ended the service within 10 s.
    if (!service->waitForFinished(10000)) {
        ::kill(-group, SIGKILL);
        service->kill();
        service->waitForFinished(10000);
    }
}

void PrivateSessionBus::exportEnvironment()
{
    for (const QByteArray &name : Variables) {
        // Saved only on the first call, so a second call keeps the values from before the first.
        if (!saved_.contains(name))
            saved_.insert(name, qEnvironmentVariableIsSet(name.constData()) ? qgetenv(name.constData()) : QByteArray());
        qputenv(name.constData(), environment_.value(QString::fromLatin1(name)).toLocal8Bit());
    }
}

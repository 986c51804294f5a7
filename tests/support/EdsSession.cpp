#include "support/EdsSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
// A guard against a hang only: a busy machine may take its time starting the services.
constexpr int StartGuardMs = 90000;
const QString Libexec = QStringLiteral("/usr/libexec/");
const QByteArray Variables[] = {"DBUS_SESSION_BUS_ADDRESS", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "GSETTINGS_BACKEND"};

bool executable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}
} // namespace

EdsSession::EdsSession(const QString &contactsProgram)
    : contactsProgram_(contactsProgram)
    , connectionName_(QStringLiteral("eds-session-%1").arg(quintptr(this)))
{
}

EdsSession::~EdsSession()
{
    QDBusConnection::disconnectFromBus(connectionName_);
    for (auto it = services_.rbegin(); it != services_.rend(); ++it)
        stop(it->get());
    stop(bus_.get());
    for (auto it = saved_.constBegin(); it != saved_.constEnd(); ++it) {
        if (it.value().isNull())
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
}

bool EdsSession::start()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    for (const QString &program : {daemon, Libexec + QStringLiteral("evolution-source-registry"),
                                   Libexec + QStringLiteral("evolution-addressbook-factory"), contactsProgram_}) {
        if (program.isEmpty() || !executable(program)) {
            why_ = QStringLiteral("%1 is not installed (scripts/install-deps installs it)")
                       .arg(program.isEmpty() ? QStringLiteral("dbus-daemon") : program);
            return false;
        }
    }
    if (!dir_.isValid()) {
        why_ = QStringLiteral("no temporary folder");
        return false;
    }
    home_ = dir_.path() + QStringLiteral("/home");
    for (const char *sub : {"/.local/share", "/.config", "/.cache", "/run"})
        QDir().mkpath(home_ + QLatin1String(sub));
    QFile::setPermissions(home_ + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QFile config(dir_.path() + QStringLiteral("/bus.conf"));
    if (!config.open(QIODevice::WriteOnly)) {
        why_ = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    // A session bus for this test alone: no activation, everyone may talk and own names.
    config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=%1</listen>\n"
                                "  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
                                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n"
                                "</busconfig>\n")
                     .arg(dir_.path().toHtmlEscaped())
                     .toUtf8());
    config.close();

    bus_ = std::make_unique<QProcess>();
    bus_->setProcessChannelMode(QProcess::SeparateChannels);
    // Goes with this process even when it dies without its destructors running.
    bus_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    bus_->start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                         QStringLiteral("--print-address=1")});
    QByteArray printed;
    const bool listening = QTest::qWaitFor(
        [this, &printed] {
            printed += bus_->readAllStandardOutput();
            return printed.contains('\n') || bus_->state() == QProcess::NotRunning;
        },
        StartGuardMs);
    address_ = QString::fromUtf8(printed).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!listening || address_.isEmpty()) {
        why_ = QStringLiteral("dbus-daemon did not start: %1").arg(QString::fromUtf8(bus_->readAllStandardError()));
        return false;
    }

    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    environment_.insert(QStringLiteral("HOME"), home_);
    environment_.insert(QStringLiteral("XDG_DATA_HOME"), home_ + QStringLiteral("/.local/share"));
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_ + QStringLiteral("/.config"));
    environment_.insert(QStringLiteral("XDG_CACHE_HOME"), home_ + QStringLiteral("/.cache"));
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_ + QStringLiteral("/run"));
    // No dconf on this bus: settings stay in memory.
    environment_.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    // Nothing may start a bus of its own on an X display.
    environment_.remove(QStringLiteral("DISPLAY"));

    QDBusConnection connection = QDBusConnection::connectToBus(address_, connectionName_);
    if (!connection.isConnected()) {
        why_ = QStringLiteral("cannot connect to the private bus: %1").arg(connection.lastError().message());
        return false;
    }
    // The factory normally leaves when its last client goes; here it stays for the whole test.
    return startService(Libexec + QStringLiteral("evolution-source-registry"), {}) && waitForName(SourcesName)
        && startService(Libexec + QStringLiteral("evolution-addressbook-factory"), {QStringLiteral("--keep-running")})
        && waitForName(AddressBookName);
}

bool EdsSession::startService(const QString &program, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment_);
    process->setStandardInputFile(QProcess::nullDevice());
    // A group of its own, so that the backends it spawns go with it; and it goes with this process
    // even when that dies without its destructors running (the services outlive their bus).
    process->setChildProcessModifier([] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    process->start(program, arguments);
    if (!process->waitForStarted(StartGuardMs)) {
        why_ = QStringLiteral("%1 did not start: %2").arg(program, process->errorString());
        return false;
    }
    services_.push_back(std::move(process));
    return true;
}

bool EdsSession::waitForName(const QString &name)
{
    QDBusConnection connection(connectionName_);
    bool registered = false;
    QDBusServiceWatcher watcher(name, connection, QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &watcher, [&registered] { registered = true; });
    // Owned before the watcher listened.
    if (connection.interface()->isServiceRegistered(name).value())
        registered = true;
    QProcess *service = services_.back().get();
    static_cast<void>(QTest::qWaitFor([&] { return registered || service->state() == QProcess::NotRunning; }, StartGuardMs));
    if (registered)
        return true;
    why_ = service->state() == QProcess::NotRunning
        ? QStringLiteral("%1 stopped before it owned %2: %3")
              .arg(service->program(), name, QString::fromUtf8(service->readAllStandardError()).trimmed())
        : QStringLiteral("%1 did not own %2 within %3 s").arg(service->program(), name).arg(StartGuardMs / 1000);
    return false;
}

void EdsSession::stop(QProcess *process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    const pid_t group = pid_t(process->processId());
    if (process == bus_.get()) {
        process->terminate();
    } else {
        ::kill(-group, SIGTERM);
    }
    if (!process->waitForFinished(10000)) {
        if (process != bus_.get())
            ::kill(-group, SIGKILL);
        process->kill();
        process->waitForFinished(10000);
    }
}

void EdsSession::exportEnvironment()
{
    for (const QByteArray &name : Variables) {
        if (!saved_.contains(name))
            saved_.insert(name, qEnvironmentVariableIsSet(name.constData()) ? qgetenv(name.constData()) : QByteArray());
        qputenv(name.constData(), environment_.value(QString::fromLatin1(name)).toLocal8Bit());
    }
}

bool EdsSession::addContacts(const QByteArray &vcards)
{
    QFile cards(dir_.path() + QStringLiteral("/cards.vcf"));
    if (!cards.open(QIODevice::WriteOnly) || cards.write(vcards) != vcards.size()) {
        why_ = QStringLiteral("cannot write the cards");
        return false;
    }
    cards.close();
    QProcess adder;
    adder.setProcessEnvironment(environment_);
    adder.start(contactsProgram_, {cards.fileName()});
    static_cast<void>(QTest::qWaitFor([&adder] { return adder.state() == QProcess::NotRunning; }, StartGuardMs));
    if (adder.state() != QProcess::NotRunning || adder.exitStatus() != QProcess::NormalExit || adder.exitCode() != 0) {
        why_ = QStringLiteral("the cards were not added: %1").arg(QString::fromUtf8(adder.readAllStandardError()));
        adder.kill();
        adder.waitForFinished();
        return false;
    }
    return true;
}

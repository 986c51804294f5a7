/*
 * Sets up file logging, at first use or again later. Each configuration builds a file manager and
 * a file logger, swaps the new logger in as a sink in place of the old one, and installs any
 * registered crash reporter sink. Configuration and crash sink changes are serialised by
 * configLock_. The logger, the manager and the version details are kept in shared_ and read
 * through it. The version text prefers details given to setVersionInfo; otherwise it comes from
 * the application and the build.
 */
#include "foundation/QS_Logging.h"

#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGlobal>
#include <utility>

namespace {
// The build number and the variant come from the build; without them the version stands in.
#ifdef REELCAST_BUILD
const char *const buildConstant = REELCAST_BUILD;
#else
const char *const buildConstant = REELCAST_VERSION;
#endif
#ifdef REELCAST_VARIANT
const char *const variantConstant = REELCAST_VARIANT;
#else
const char *const variantConstant = "";
#endif

// The level the start line reports: the initial level of every class.
constexpr int startLevel = LogLevelDefault;
} // namespace

QS_Logging &QS_Logging::sharedInstance()
{
    static QS_Logging instance;
    return instance;
}

QString QS_Logging::appName()
{
    const QString displayName = QGuiApplication::applicationDisplayName();
    // An empty display name falls back to the application name.
    return displayName.isEmpty() ? QCoreApplication::applicationName() : displayName;
}

QString QS_Logging::appVersion()
{
    VersionInfo info;
    if (const auto set = sharedInstance().shared_.get(&Shared::versionInfo)) {
        info = *set;
    } else {
        info.shortVersion = QCoreApplication::applicationVersion();
        if (info.shortVersion.isEmpty())
            info.shortVersion = QStringLiteral(REELCAST_VERSION);
        info.build = QString::fromUtf8(buildConstant);
        info.variant = QString::fromUtf8(variantConstant);
    }
    // With version 2.1, build 340 and no variant this gives "2.1 (340)"; a variant is appended
    // with no separator.
    return qsFormat("%@ (%@)", info.shortVersion, info.build) + info.variant;
}

QString QS_Logging::configureLogging(int maxFiles, const QString &logDirectory, double rollingFrequency)
{
    QS_Logging &self = sharedInstance();
    QString folder;
    {
        QMutexLocker configLocker(&self.configLock_);
        const bool customFolder = !logDirectory.isEmpty();
        auto manager = std::make_shared<LogFileManager>(customFolder ? logDirectory : Paths::logsDir());
        auto fileLogger = std::make_shared<FileLogger>(manager);
        fileLogger->setRollingFrequency(rollingFrequency);
        manager->setMaximumNumberOfLogFiles(maxFiles);
        const std::shared_ptr<FileLogger> previous = self.shared_.with([&](Shared &shared) {
            // The manager is published only for a custom folder; with the default folder,
            // logFileManager() answers null.
            shared.logFileManager = customFolder ? manager : nullptr;
            return std::exchange(shared.fileLogger, fileLogger);
        });

        // A second configuration replaces the first one's file logger instead of adding to it.
        if (previous)
            Logger::removeSink(previous);
        Logger::addSink(fileLogger);
        folder = manager->logsDirectory();

        qInfo("logging to -> %s", qUtf8Printable(folder));

        self.configured_ = true;
        // A crash sink set before configuration is installed now; one set afterwards is installed
        // by setCrashReporterSink itself.
        self.installCrashSink();
    }

    // The start lines go through logAlways at the error flag after the lock is released, so they
    // reach the file logger just added.
    Logger::logAlways(LogFlagError, __FILE__, __func__, __LINE__,
                      qsFormat("logging started. Level:%d - %@", startLevel, Clock::current().now()));
    Logger::logAlways(LogFlagError, __FILE__, __func__, __LINE__,
                      qsFormat("app: %@, version: %@", appName(), appVersion()));
    return folder;
}

std::shared_ptr<LogFileManager> QS_Logging::logFileManager()
{
    return sharedInstance().shared_.get(&Shared::logFileManager);
}

std::shared_ptr<FileLogger> QS_Logging::fileLogger()
{
    return sharedInstance().shared_.get(&Shared::fileLogger);
}

void QS_Logging::setCrashReporterSink(std::shared_ptr<LogSink> sink)
{
    QS_Logging &self = sharedInstance();
    QMutexLocker configLocker(&self.configLock_);
    self.crashSink_ = std::move(sink);
    if (self.configured_)
        self.installCrashSink();
}

void QS_Logging::installCrashSink()
{
    // Runs under configLock_; setting the same sink twice neither removes nor re-adds it.
    if (installedCrashSink_ == crashSink_)
        return;
    if (installedCrashSink_)
        Logger::removeSink(installedCrashSink_);
    installedCrashSink_ = crashSink_;
    if (installedCrashSink_)
        Logger::addSink(installedCrashSink_);
}

void QS_Logging::setVersionInfo(std::optional<VersionInfo> info)
{
    sharedInstance().shared_.set(&Shared::versionInfo, std::move(info));
}

void QS_Logging::resetForTesting()
{
    QS_Logging &self = sharedInstance();
    QMutexLocker configLocker(&self.configLock_);
    // Swapping in a default Shared drops the manager, the logger and the version details in one
    // step; the old logger is then taken out of the sinks.
    const std::shared_ptr<FileLogger> fileLogger =
        self.shared_.with([](Shared &shared) { return std::exchange(shared, Shared()).fileLogger; });
    if (fileLogger)
        Logger::removeSink(fileLogger);
    if (self.installedCrashSink_)
        Logger::removeSink(self.installedCrashSink_);
    self.installedCrashSink_.reset();
    self.crashSink_.reset();
    self.configured_ = false;
}

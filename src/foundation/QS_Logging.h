#pragma once

#include "platform/FileLogger.h"
#include "platform/LogFileManager.h"
#include "platform/Guarded.h"
#include "platform/Logger.h"

#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

// Sets up logging at launch: the rolling log file, the crash reporter's sink and the two start
// lines. There is no console logger.
class QS_Logging
{
public:
    static QS_Logging &sharedInstance();

    // The application's display name (QGuiApplication::applicationDisplayName) when one is set,
    // else QCoreApplication::applicationName().
    static QString appName();
    // "<short version> (<build>)" followed directly by the variant text when there is one.
    static QString appVersion();

    // Installs the log file in logDirectory (empty: Paths::logsDir()), keeping maxFiles files and
    // rolling every rollingFrequency seconds, adds the crash reporter's sink when one is set and
    // writes the start lines. Configuring again replaces what the previous call installed.
    // Answers the logs folder.
    static QString configureLogging(int maxFiles, const QString &logDirectory = QString(),
                                    double rollingFrequency = FileLogger::defaultRollingFrequency);

    // The manager made for a custom log folder; null when the default folder is used.
    static std::shared_ptr<LogFileManager> logFileManager();
    // The file logger of the last configuration (its manager lists the files), or null.
    static std::shared_ptr<FileLogger> fileLogger();

    // The crash reporting layer hands in its sink at start-up; a configured logging takes it at once.
    static void setCrashReporterSink(std::shared_ptr<LogSink> sink);

    // The version parts appVersion() uses. By default: QCoreApplication::applicationVersion()
    // (REELCAST_VERSION when empty), the build REELCAST_BUILD (else REELCAST_VERSION) and the
    // variant REELCAST_VARIANT (else none). Tests replace them; nullopt restores the defaults.
    struct VersionInfo
    {
        QString shortVersion;
        QString build;
        QString variant;
    };
    static void setVersionInfo(std::optional<VersionInfo> info);

    // Test-only: removes the installed sinks and forgets every setting.
    static void resetForTesting();

private:
    QS_Logging() = default;
    void installCrashSink(); // with configLock_ held

    // Serialises the changes that add or remove sinks. The logger waits for its writer there, so
    // shared_ is never locked meanwhile: a sink may read appName() or appVersion() while writing.
    QMutex configLock_;
    std::shared_ptr<LogSink> crashSink_;          // handed in by the crash reporting layer
    std::shared_ptr<LogSink> installedCrashSink_; // the one added to the logger
    bool configured_ = false;

    // Read from any thread (a sink writing, analytics); fileLogger changes only with configLock_
    // held too.
    struct Shared
    {
        std::shared_ptr<LogFileManager> logFileManager;
        std::shared_ptr<FileLogger> fileLogger;
        std::optional<VersionInfo> versionInfo;
    };
    Guarded<Shared> shared_;
};

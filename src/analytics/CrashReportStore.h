#pragma once

#include "platform/Logger.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The crash reports left by earlier runs: "*.crash" files in the reports folder of the data root
// ("<Application Support>/CrashReports"). They wait there until sent, and only the newest
// MaxPending are kept.
class CrashReportStore
{
    QS_DECLARE_LOGGING
public:
    static constexpr int MaxPending = 20;

    static QString reportsFolder();
    // The waiting reports' paths, oldest first.
    static QStringList pendingReports();
    // A report's text; null when it cannot be read.
    static QByteArray readReport(const QString &path);
    static bool removeReport(const QString &path);
    // Deletes the oldest reports beyond MaxPending.
    static void trimPending();
};

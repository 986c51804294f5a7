/*
 * Runs the crash reporter singleton. start() installs the crash handler and the log ring sink,
 * then trims and sends the reports that earlier runs left. Sending walks the pending list one
 * report at a time: sendNext() reads and posts one report, and the post's completion deletes it
 * and calls sendNext() with the rest. sending_ stays set until that chain ends.
 */
#include "analytics/CrashReporter.h"

#include "analytics/CrashHandler.h"
#include "analytics/CrashLogRing.h"
#include "analytics/CrashReportStore.h"
#include "analytics/QSAnalytics.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSJson.h"
#include "foundation/QS_Logging.h"
#include "platform/Clock.h"

#include <QFileInfo>
#include <csignal>

QS_DEFINE_LOGGING(CrashReporter, 7)

namespace {
QVariant stringOrNil(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}
} // namespace

CrashReporter &CrashReporter::sharedInstance()
{
    // Never destroyed: a crash or a log line may come during the exit.
    static CrashReporter *instance = new CrashReporter;
    return *instance;
}

void CrashReporter::resetForTesting()
{
    CrashReporter &self = sharedInstance();
    CrashHandler::uninstall();
    QS_Logging::setCrashReporterSink(nullptr);
    CrashLogRing::clear();
    self.started_ = false;
    self.apiKey_.clear();
    self.userName_ = QString();
    self.userEmail_ = QString();
}

void CrashReporter::start(const QString &apiKey)
{
    apiKey_ = apiKey;
    if (started_)
        return;
    const QByteArray header = qsFormat("Reelcast crash report\napp: %@\nversion: %@\nstarted: %@\n",
                                       QS_Logging::appName(), QS_Logging::appVersion(),
                                       Clock::current().now().toString(Qt::ISODate))
                                  .toUtf8();
    // On failure, started_ stays false and no sink is set, so a later start() tries the
    // installation again.
    if (!CrashHandler::install(CrashReportStore::reportsFolder(), header)) {
        QSLogError("Crash reporting not started: cannot use %@", CrashReportStore::reportsFolder());
        return;
    }
    QS_Logging::setCrashReporterSink(std::make_shared<CrashLogRing>());
    started_ = true;
    QSLogInfo("Crash reporting started");
    // Trimming first keeps a sending run to at most MaxPending reports.
    CrashReportStore::trimPending();
    sendPendingReports();
}

QUrl CrashReporter::endpoint()
{
    return JsonPoster::endpointUrl(
        NSUserDefaultsQS::standardUserDefaults()->stringForKey(QString::fromLatin1(EndpointSetting)));
}

bool CrashReporter::sendPendingReports()
{
    if (sending_ || !endpoint().isValid() || !QSAnalytics::trackingAllowed())
        return false;
    const QStringList pending = CrashReportStore::pendingReports();
    if (pending.isEmpty())
        return false;
    sending_ = true;
    sendNext(pending);
    return true;
}

void CrashReporter::sendNext(QStringList remaining)
{
    const QUrl url = endpoint();
    // The endpoint and the opt-out are read again before each report, so a change during a run
    // stops the chain. Every exit clears sending_ and emits sendingFinished.
    if (remaining.isEmpty() || !url.isValid() || !QSAnalytics::trackingAllowed()) {
        sending_ = false;
        Q_EMIT sendingFinished();
        return;
    }
    const QString path = remaining.takeFirst();
    const QByteArray report = CrashReportStore::readReport(path);
    // An unreadable report is skipped and stays on disk, and the next report is tried at once
    // within the same call.
    if (report.isNull()) {
        sendNext(remaining);
        return;
    }
    const QByteArray body = QSJson::qsJsonData(QVariantMap{
        {QStringLiteral("apiKey"), apiKey_},
        {QStringLiteral("userName"), stringOrNil(userName_)},
        {QStringLiteral("userEmail"), stringOrNil(userEmail_)},
        {QStringLiteral("file"), QFileInfo(path).fileName()},
        {QStringLiteral("report"), QString::fromUtf8(report)},
    });
    const bool posted = poster_.post(url, body, [this, path, remaining](bool ok) {
        // A failed post ends the run, and this report and the rest wait for a later run.
        if (!ok) {
            sending_ = false;
            Q_EMIT sendingFinished();
            return;
        }
        QSLogInfo("Sent crash report %@", QFileInfo(path).fileName());
        CrashReportStore::removeReport(path);
        sendNext(remaining);
    });
    // The poster refused the request because it was busy or the URL was unusable, so done never
    // runs and the run ends here.
    if (!posted) {
        sending_ = false;
        Q_EMIT sendingFinished();
    }
}

void CrashReporter::crash()
{
    // Goes through the installed SIGSEGV handler once crash reporting has started.
    std::raise(SIGSEGV);
}

/*
 * Moves batches of records from the AnalyticsLog to the configured endpoint through a single
 * JsonPoster. start() sets up a repeating scheduler task that calls uploadNow(). After a
 * successful full batch, the next batch is sent at once, until the log is drained or a post fails.
 * Records are removed only in the completion callback, up to the last sequence number sent, so
 * records appended during the request stay.
 */
#include "analytics/AnalyticsUploader.h"

#include "analytics/AnalyticsLog.h"
#include "analytics/QSAnalytics.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSJson.h"

QS_DEFINE_LOGGING(AnalyticsUploader, 7)

AnalyticsUploader::AnalyticsUploader(AnalyticsLog *log, QObject *parent)
    : QObject(parent)
    , log_(log)
{
}

AnalyticsUploader::~AnalyticsUploader()
{
    // Cancelled so the repeating task cannot call into a destroyed uploader.
    if (timer_)
        Scheduler::current().cancel(timer_);
}

void AnalyticsUploader::start(const QString &apiKey)
{
    apiKey_ = apiKey;
    if (timer_)
        return;
    timer_ = Scheduler::current().scheduleRepeating(IntervalMs, [this] { uploadNow(); }, this);
    uploadNow();
}

bool AnalyticsUploader::uploadNow()
{
    const QUrl endpoint = JsonPoster::endpointUrl(
        NSUserDefaultsQS::standardUserDefaults()->stringForKey(QString::fromLatin1(EndpointSetting)));
    // Read again on every call, so a change of endpoint or opt-out takes effect at the next tick;
    // isBusy() keeps posts from overlapping.
    if (!endpoint.isValid() || !QSAnalytics::trackingAllowed() || poster_.isBusy())
        return false;
    const QVariantList records = log_->records(BatchSize);
    if (records.isEmpty())
        return false;
    // records() returns the oldest first, so the last record has the highest sequence number in
    // this batch.
    const qint64 lastSeq = records.constLast().toMap().value(QStringLiteral("seq")).toLongLong();
    const QByteArray body =
        QSJson::qsJsonData(QVariantMap{{QStringLiteral("apiKey"), apiKey_}, {QStringLiteral("records"), records}});
    if (body.isNull())
        return false;
    return poster_.post(endpoint, body, [this, lastSeq, count = records.size()](bool ok) {
        if (ok) {
            QSLogInfo("Sent %@ analytics records", count);
            log_->removeThrough(lastSeq);
        }
        Q_EMIT uploadFinished(ok);
        // A full batch may have left more behind.
        if (ok && count == BatchSize)
            uploadNow();
    });
}

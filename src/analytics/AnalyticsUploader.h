#pragma once

#include "analytics/JsonPoster.h"
#include "platform/Logger.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QString>

class AnalyticsLog;

// Sends the recorded analytics in batches to the endpoint of the standard setting
// "QSAnalyticsEndpoint" (empty by default: then nothing leaves the device). Before each upload it
// reads the opt-out again, so a user who switches statistics off sends nothing more. A batch the
// endpoint accepted (2xx) is removed; a failed one stays for the next try. Main thread only.
//
// Body: {"apiKey": <session key>, "records": [<record>, ...]}, records as the log holds them.
class AnalyticsUploader final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static constexpr const char *EndpointSetting = "QSAnalyticsEndpoint";
    static constexpr int BatchSize = 200;
    static constexpr qint64 IntervalMs = 120 * 1000;

    explicit AnalyticsUploader(AnalyticsLog *log, QObject *parent = nullptr);
    ~AnalyticsUploader() override;

    // Uploads now and then every IntervalMs, with apiKey in each batch. Starting again only
    // changes the key.
    void start(const QString &apiKey);
    // One batch, when an endpoint is set, statistics are allowed, nothing is in flight and there
    // are records; answers whether a request was made.
    bool uploadNow();

Q_SIGNALS:
    // After each finished request.
    void uploadFinished(bool ok);

private:
    AnalyticsLog *log_;
    JsonPoster poster_;
    QString apiKey_;
    Scheduler::TaskId timer_ = 0;
};

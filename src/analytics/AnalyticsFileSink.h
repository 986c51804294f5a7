#pragma once

#include "analytics/AnalyticsEventSink.h"
#include "analytics/AnalyticsLog.h"
#include "analytics/AnalyticsUploader.h"
#include "analytics/WebAnalyticsSink.h"

// The default sink of both kinds: every event and hit becomes one JSON record in the state
// folder's AnalyticsLog, with "type" and "time" (UTC, ISO 8601 with milliseconds), and the
// uploader sends them on where an endpoint is configured. Records by type:
//   session  {apiKey}                         event  {name, parameters}
//   error    {name, message, exception}       crashReporting {enabled}
//   tracker  {trackingId}                     screenView {screen}
//   hit      {category, action, label?, value?}
// Parameter values that JSON cannot hold are recorded as their description. Main thread only.
class AnalyticsFileSink final : public AnalyticsEventSink, public WebAnalyticsSink
{
public:
    // An empty path: AnalyticsLog's default file of the data root in force.
    explicit AnalyticsFileSink(const QString &filePath = QString(), qint64 maxBytes = AnalyticsLog::DefaultMaxBytes);

    void startSession(const QString &apiKey) override;
    void logEvent(const QString &name, const QVariantMap &parameters) override;
    void logError(const QString &name, const QString &message, const QString &exception) override;
    void setCrashReportingEnabled(bool enabled) override;

    void startTracker(const QString &trackingId) override;
    void sendScreenView(const QString &screenName) override;
    void sendEvent(const QString &category, const QString &action, const QString &label,
                   const QVariant &value) override;

    AnalyticsLog &log() { return log_; }
    AnalyticsUploader &uploader() { return uploader_; }

private:
    void record(const QString &type, QVariantMap fields);

    AnalyticsLog log_;
    AnalyticsUploader uploader_;
};

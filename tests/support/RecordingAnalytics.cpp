/*
 * Replaces the analytics sinks with two recorders that write into one shared Record: EventSink
 * keeps logged events and WebSink keeps screen views, and everything else they receive is dropped.
 * The constructor resets the analytics front, installs the sinks and starts a web-analytics
 * session. The destructor takes the sinks out and resets again. The query methods read the shared
 * Record.
 */
#include "support/RecordingAnalytics.h"

#include "analytics/AnalyticsEventSink.h"
#include "analytics/QSAnalytics.h"
#include "analytics/WebAnalyticsSink.h"

namespace {
class EventSink final : public AnalyticsEventSink
{
public:
    // Holding the Record by shared_ptr keeps it valid while the analytics front still holds a
    // sink, even after the RecordingAnalytics object is gone.
    explicit EventSink(std::shared_ptr<RecordingAnalytics::Record> record) : record_(std::move(record)) {}
    void startSession(const QString &) override {}
    void logEvent(const QString &name, const QVariantMap &parameters) override
    {
        record_->events.append({name, parameters});
    }
    void logError(const QString &, const QString &, const QString &) override {}
    void setCrashReportingEnabled(bool) override {}

private:
    std::shared_ptr<RecordingAnalytics::Record> record_;
};

class WebSink final : public WebAnalyticsSink
{
public:
    explicit WebSink(std::shared_ptr<RecordingAnalytics::Record> record) : record_(std::move(record)) {}
    void startTracker(const QString &) override {}
    void sendScreenView(const QString &screenName) override { record_->screens.append(screenName); }
    void sendEvent(const QString &, const QString &, const QString &, const QVariant &) override {}

private:
    std::shared_ptr<RecordingAnalytics::Record> record_;
};
} // namespace

RecordingAnalytics::RecordingAnalytics()
    : record_(std::make_shared<Record>())
{
    // Resets first, so that no state left by an earlier test reaches the new sinks.
    QSAnalytics::resetForTesting();
    QSAnalytics::setSinks(std::make_shared<EventSink>(record_), std::make_shared<WebSink>(record_));
    QSAnalytics::startWebAnalyticsSession(QStringLiteral("UA-test"));
}

RecordingAnalytics::~RecordingAnalytics()
{
    QSAnalytics::setSinks(nullptr, nullptr);
    QSAnalytics::resetForTesting();
}

QStringList RecordingAnalytics::eventNames() const
{
    QStringList names;
    for (const Event &event : record_->events)
        names.append(event.name);
    return names;
}

QStringList RecordingAnalytics::descriptions(const QString &name) const
{
    QStringList texts;
    for (const Event &event : record_->events) {
        if (event.name == name)
            texts.append(event.parameters.value(QStringLiteral("description")).toString());
    }
    return texts;
}

void RecordingAnalytics::clear()
{
    record_->events.clear();
    record_->screens.clear();
}

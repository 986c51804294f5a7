#pragma once

#include <QString>
#include <QVariantMap>

// Where the analytics front sends its events (sessions, named events with parameters, errors).
// The default one records them in the application's state folder; tests record them in memory.
class AnalyticsEventSink
{
public:
    virtual ~AnalyticsEventSink();

    virtual void startSession(const QString &apiKey) = 0;
    // parameters may be empty.
    virtual void logEvent(const QString &name, const QVariantMap &parameters) = 0;
    virtual void logError(const QString &name, const QString &message, const QString &exception) = 0;
    virtual void setCrashReportingEnabled(bool enabled) = 0;
};

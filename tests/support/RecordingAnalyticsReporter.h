#pragma once

#include "foundation/AnalyticsReporter.h"

#include <QList>

// Records the events the lower layers report. Installs itself for its lifetime.
class RecordingAnalyticsReporter final : public AnalyticsReporter
{
public:
    struct Event
    {
        QString name;
        QVariantMap parameters;
    };

    RecordingAnalyticsReporter();
    ~RecordingAnalyticsReporter() override;

    void logEvent(const QString &name, const QVariantMap &parameters) override;

    QList<Event> events;
};

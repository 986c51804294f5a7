/*
 * Stands in as the lower layers' analytics reporter: it installs itself while it lives and appends
 * each reported event to events.
 */
#include "support/RecordingAnalyticsReporter.h"

RecordingAnalyticsReporter::RecordingAnalyticsReporter()
{
    AnalyticsReporter::install(this);
}

RecordingAnalyticsReporter::~RecordingAnalyticsReporter()
{
    AnalyticsReporter::install(nullptr);
}

void RecordingAnalyticsReporter::logEvent(const QString &name, const QVariantMap &parameters)
{
    events.append({name, parameters});
}

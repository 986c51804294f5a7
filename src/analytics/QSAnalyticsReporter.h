#pragma once

#include "foundation/AnalyticsReporter.h"

// Brings the lower layers' reports to QSAnalytics: no parameters gives a plain event, a lone
// string "description" a description event (so the hits are mirrored as for the front's own
// callers), anything else an event with parameters. Reports from other threads are handed to
// the main thread.
class QSAnalyticsReporter final : public AnalyticsReporter
{
public:
    void logEvent(const QString &name, const QVariantMap &parameters) override;
};

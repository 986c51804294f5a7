/*
 * Holds the one installed analytics reporter in an atomic pointer and forwards each report to it,
 * dropping events when none is installed.
 */
#include "foundation/AnalyticsReporter.h"

#include <atomic>

namespace {
std::atomic<AnalyticsReporter *> installed{nullptr};
}

void AnalyticsReporter::install(AnalyticsReporter *reporter)
{
    installed.store(reporter);
}

void AnalyticsReporter::report(const QString &name, const QVariantMap &parameters)
{
    if (AnalyticsReporter *reporter = installed.load())
        reporter->logEvent(name, parameters);
}

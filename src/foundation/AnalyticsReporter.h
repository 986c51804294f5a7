#pragma once

#include <QString>
#include <QVariantMap>

// How the lower layers report analytics events: the analytics front installs itself here at
// start-up. Without one installed, events go nowhere.
class AnalyticsReporter
{
public:
    virtual ~AnalyticsReporter() = default;
    virtual void logEvent(const QString &name, const QVariantMap &parameters) = 0;

    static void install(AnalyticsReporter *reporter); // nullptr uninstalls
    // Sends the event to the installed reporter, if any.
    static void report(const QString &name, const QVariantMap &parameters = {});
};

/*
 * Passes event reports from the lower layers to QSAnalytics and picks which of its three event
 * calls fits the parameters.
 */
#include "analytics/QSAnalyticsReporter.h"

#include "analytics/QSAnalytics.h"
#include "platform/MainThread.h"

void QSAnalyticsReporter::logEvent(const QString &name, const QVariantMap &parameters)
{
    if (!isMainThread()) {
        // The name and parameters are copied into the task; the reporter that QSAnalytics installs
        // is a static, so this pointer stays valid.
        runOnMain([this, name, parameters] { logEvent(name, parameters); });
        return;
    }
    const QString descriptionKey = QStringLiteral("description");
    if (parameters.isEmpty())
        QSAnalytics::logEvent(name);
    else if (parameters.size() == 1 && parameters.value(descriptionKey).typeId() == QMetaType::QString)
        QSAnalytics::logEventWithDescription(name, parameters.value(descriptionKey).toString());
    else
        QSAnalytics::logEvent(name, parameters);
}

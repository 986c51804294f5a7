#pragma once

#include <QString>
#include <QVariant>

// Where the analytics front sends web-analytics hits: a tracker by id, screen views and
// category/action/label events. No advertising identifier is ever collected.
class WebAnalyticsSink
{
public:
    virtual ~WebAnalyticsSink();

    virtual void startTracker(const QString &trackingId) = 0;
    virtual void sendScreenView(const QString &screenName) = 0;
    // A null label or a nil value means the hit has none.
    virtual void sendEvent(const QString &category, const QString &action, const QString &label,
                           const QVariant &value) = 0;
};

#pragma once

#include "platform/Logger.h"

#include <QString>

// The rating prompt: counts uses (launches and returns to the foreground) and significant events
// in the standard settings and, once enough events have happened, would ask the user to rate the
// application. There is no store to rate in on the desktop, so it logs that it would, once.
// Main thread only.
class RatingPrompt
{
    QS_DECLARE_LOGGING
public:
    static inline const QString UsesKey = QStringLiteral("QSRatingUseCount");
    static inline const QString EventsKey = QStringLiteral("QSRatingSignificantEventCount");
    static inline const QString PromptedKey = QStringLiteral("QSRatingPrompted");

    void setAppId(const QString &appId) { appId_ = appId; }
    QString appId() const { return appId_; }
    void setSignificantEventsUntilPrompt(int events) { eventsUntilPrompt_ = events; }
    int significantEventsUntilPrompt() const { return eventsUntilPrompt_; }

    void appLaunched(bool canPrompt);
    void appEnteredForeground(bool canPrompt);
    void userDidSignificantEvent(bool canPrompt);

    static qint64 uses();
    static qint64 significantEvents();
    // Whether it has (would have) prompted.
    static bool prompted();

private:
    void promptIfMet(bool canPrompt);

    QString appId_;
    int eventsUntilPrompt_ = 0;
};

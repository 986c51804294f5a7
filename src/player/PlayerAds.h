#pragma once

#include <QString>

class QWidget;
class Screen;

// What the player screens need of the advertising layer: the application's one banner strip and
// the video-advert manager. The ads layer installs its implementation at start-up; without one
// the player shows no banner and offers no video adverts. Main thread only.
class PlayerAds
{
public:
    static inline const QString StartingVideoAttemptNotification = QStringLiteral("QSNotificationStartingVideoAttempt");
    static inline const QString EndingVideoAttemptNotification = QStringLiteral("QSNotificationEndingVideoAttempt");
    // User-info flag of the ending notification: an advert was really shown.
    static inline const QString VideoDidDisplayKey = QStringLiteral("QSVideoDidDisplayKey");

    virtual ~PlayerAds() = default;

    // The banner strip; it moves into the player's banner area while the player is shown.
    virtual QWidget *bannerStrip() = 0;
    virtual void startAds() = 0;
    virtual void pauseAds() = 0;
    // A video advert was shown within the last seconds.
    virtual bool videoHasShownInSeconds(double seconds) = 0;
    // Offers a video advert over the screen.
    virtual void playVideoFromViewController(Screen *screen, const QString &trackingTag) = 0;
    // Announces that a video advert is about to be tried.
    virtual void sendStartingAttemptNotification() = 0;

    // Null when none is installed.
    static PlayerAds *current();
    static void install(PlayerAds *ads); // nullptr uninstalls
};

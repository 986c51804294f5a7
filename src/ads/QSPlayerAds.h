#pragma once

#include "player/PlayerAds.h"

class QSAdViewMediation;

// What the player screens ask of the advertising layer: the one banner strip (made by the
// central access factory on first use) and the video-advert manager. Main thread only.
class QSPlayerAds final : public PlayerAds
{
public:
    // Makes the factory's strip and the banner unit id come from this layer, and installs an
    // instance as the player's advertising (for the life of the process). Registers the
    // advertising settings' defaults first. The launch prepares the video adverts.
    static void install();
    // Test-only: uninstalls and drops the strip.
    static void uninstallForTesting();

    static QSAdViewMediation *strip();

    QWidget *bannerStrip() override;
    void startAds() override;
    void pauseAds() override;
    bool videoHasShownInSeconds(double seconds) override;
    void playVideoFromViewController(Screen *screen, const QString &trackingTag) override;
    void sendStartingAttemptNotification() override;
};

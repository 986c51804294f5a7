#pragma once

#include "player/PlayerAds.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <QStringList>

// Records what the player screens ask of the advertising layer; the banner strip is a plain
// view. Installs itself for its lifetime.
class RecordingPlayerAds final : public PlayerAds
{
public:
    RecordingPlayerAds();
    ~RecordingPlayerAds() override;

    QWidget *bannerStrip() override;
    void startAds() override { ++starts; }
    void pauseAds() override { ++pauses; }
    bool videoHasShownInSeconds(double seconds) override;
    void playVideoFromViewController(Screen *screen, const QString &trackingTag) override;
    void sendStartingAttemptNotification() override { ++startingAttempts; }

    // Owned by the view it is placed in, else by this fake.
    QPointer<QWidget> strip;
    int starts = 0;
    int pauses = 0;
    int startingAttempts = 0;
    // What videoHasShownInSeconds answers: a video advert this many seconds ago (negative: never).
    double lastVideoSecondsAgo = -1;
    QList<double> shownQuestions;
    QStringList videoTags;
    QList<Screen *> videoScreens;
};

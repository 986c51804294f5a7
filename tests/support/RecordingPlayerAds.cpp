/*
 * Records the player screens' advert calls and hands out one banner widget, installed as current
 * for its lifetime.
 */
#include "RecordingPlayerAds.h"

RecordingPlayerAds::RecordingPlayerAds()
    : strip(new QWidget())
{
    PlayerAds::install(this);
}

RecordingPlayerAds::~RecordingPlayerAds()
{
    if (PlayerAds::current() == this)
        PlayerAds::install(nullptr);
    // Deleted only while unparented; a parent owns it otherwise, and the QPointer is null once it
    // is gone.
    if (strip && !strip->parentWidget())
        delete strip;
}

QWidget *RecordingPlayerAds::bannerStrip()
{
    return strip;
}

bool RecordingPlayerAds::videoHasShownInSeconds(double seconds)
{
    shownQuestions.append(seconds);
    // With lastVideoSecondsAgo 30, asking 60 answers true and 10 false; a negative value always
    // answers false.
    return lastVideoSecondsAgo >= 0 && lastVideoSecondsAgo <= seconds;
}

void RecordingPlayerAds::playVideoFromViewController(Screen *screen, const QString &trackingTag)
{
    videoScreens.append(screen);
    videoTags.append(trackingTag);
}

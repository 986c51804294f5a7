/*
 * Records each shell request from the player screens, installed as the current player host for its
 * lifetime.
 */
#include "RecordingPlayerHost.h"

RecordingPlayerHost::RecordingPlayerHost()
{
    PlayerHost::install(this);
}

RecordingPlayerHost::~RecordingPlayerHost()
{
    if (PlayerHost::current() == this)
        PlayerHost::install(nullptr);
}

void RecordingPlayerHost::popPlayer(Screen *player)
{
    pops.append(player);
    // The pop is recorded before onPop runs, so pops already holds the screen inside the callback.
    if (onPop)
        onPop(player);
}

void RecordingPlayerHost::setLeftDrawerSwipeEnabled(bool enabled)
{
    swipeChanges.append(enabled);
}

void RecordingPlayerHost::showVideoAdWithTrackingTag(const QString &trackingTag)
{
    videoAdTags.append(trackingTag);
}

void RecordingPlayerHost::showStreamingPage()
{
    ++streamingPages;
}

void RecordingPlayerHost::showMovieSettingsViewController(Screen *settings)
{
    settingsShown.append(settings);
}

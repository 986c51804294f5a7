#pragma once

#include <QString>
#include <QUrl>

// What the player screens need of anything they play.
class PlayableMovie
{
public:
    virtual ~PlayableMovie() = default;

    virtual QUrl movieURL() const = 0;
    virtual QUrl movieURLWithWorkaroundForNoWifiLocalPlayback() const = 0;
    virtual QString title() = 0;
    virtual void savePosition(double position, double fullLength) = 0;
    virtual double savedPosition() = 0;
    virtual bool isFileBased() const = 0;
    virtual bool alwaysPlayInVLC() const = 0;
    virtual void playbackStarted() = 0;
    virtual void playbackEnded() = 0;
    virtual double timePlaying() const = 0;
    // A hint the player may show when playback fails; null when the movie has none.
    virtual QString suggestionIfPlaybackFails() { return {}; }
    // A helper computer streams the movie as it converts it: when the connection fails, the
    // player tells the person it is the helper that stopped answering.
    virtual bool isServedByHelper() const { return false; }
};

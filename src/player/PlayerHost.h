#pragma once

#include <QString>

class BaseMovieAdaptor;
class Screen;

// What the player screens need of the application shell around them (the drawer root and its
// navigation stack). The shell installs its implementation at start-up; without one the requests
// are logged and dropped. Main thread only.
class PlayerHost
{
public:
    virtual ~PlayerHost() = default;

    // The player's navigation stack takes the screen off, animated.
    virtual void popPlayer(Screen *player) = 0;
    // Swiping the left drawer open (off while a movie plays).
    virtual void setLeftDrawerSwipeEnabled(bool enabled) = 0;
    // A full-screen video advert with the tracking tag.
    virtual void showVideoAdWithTrackingTag(const QString &trackingTag) = 0;
    // The help page about streaming from the helper.
    virtual void showStreamingPage() = 0;

    // The drawer root shows the player's settings drawer on the right. Without a shell nothing
    // opens (the request is logged).
    virtual void showMovieSettingsViewController(Screen *settings);
    // The settings drawer of the adaptor's engine, bound to that adaptor; null without a shell.
    virtual Screen *settingsDrawerFor(BaseMovieAdaptor *adaptor);
    // A drawer of the drawer root is open (the player's controls then stay shown).
    virtual bool drawerIsOpen() const { return false; }

    // Null when none is installed.
    static PlayerHost *current();
    static void install(PlayerHost *host); // nullptr uninstalls
};

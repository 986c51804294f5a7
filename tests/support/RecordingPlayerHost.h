#pragma once

#include "player/PlayerHost.h"

#include <QList>
#include <QString>
#include <functional>

// Records what the player screens ask of the application shell. Installs itself for its lifetime.
class RecordingPlayerHost final : public PlayerHost
{
public:
    RecordingPlayerHost();
    ~RecordingPlayerHost() override;

    void popPlayer(Screen *player) override;
    void setLeftDrawerSwipeEnabled(bool enabled) override;
    void showVideoAdWithTrackingTag(const QString &trackingTag) override;
    void showStreamingPage() override;
    void showMovieSettingsViewController(Screen *settings) override;
    bool drawerIsOpen() const override { return drawerOpen; }

    QList<Screen *> pops;
    QList<bool> swipeChanges;
    QStringList videoAdTags;
    int streamingPages = 0;
    QList<Screen *> settingsShown;
    bool drawerOpen = false;
    // Run at each pop (a shell would take the screen off its stack here).
    std::function<void(Screen *)> onPop;
};

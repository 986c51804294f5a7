#pragma once

#include "library/movies/MovieScreens.h"
#include "platform/Logger.h"
#include "player/PlayerHost.h"

class BaseMovieViewController;

// What movies and players ask of the shell, carried out through the drawer root: players are shown
// on the main stack (bar hidden) and popped from it, the actions drawer opens on the right, help
// and streaming pages and the video advert come through HubScreens, and the rename prompt is a
// text-input alert. Main thread only.
class HubMovieScreens final : public MovieScreens, public PlayerHost
{
    QS_DECLARE_LOGGING
public:
    HubMovieScreens() = default;
    ~HubMovieScreens() override;

    // Installs as the movie screens and the player host (uninstalled at destruction).
    void install();

    bool isPlayerShown(Player player) override;
    QString playerParentDescription(Player player) override;
    void showPlayer(Player player, const std::shared_ptr<Movie> &movie) override;
    void showMovieActions(const std::shared_ptr<Movie> &movie) override;
    void showHelpPage(const QString &resource, const QString &type, const QString &directory) override;
    void showPlayOptions(const std::shared_ptr<BrowseItem> &item, QObject *viewController) override;
    void askForText(const QString &title, const QString &message, const QString &text, const QString &cancelTitle,
                    const QString &acceptTitle, std::function<void(const QString &)> accepted) override;

    void popPlayer(Screen *player) override;
    void setLeftDrawerSwipeEnabled(bool enabled) override;
    void showVideoAdWithTrackingTag(const QString &trackingTag) override;
    void showStreamingPage() override;
    // The player's settings go into the right drawer.
    void showMovieSettingsViewController(Screen *settings) override;
    // The libvlc or GStreamer drawer, bound to the adaptor.
    Screen *settingsDrawerFor(BaseMovieAdaptor *adaptor) override;
    bool drawerIsOpen() const override;

    // The shared screen of that player.
    static BaseMovieViewController *playerScreen(Player player);
};

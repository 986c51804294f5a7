#pragma once

#include "library/movies/MovieScreens.h"
#include "platform/Logger.h"
#include "platform/ui/Screen.h"
#include "player/PlayerHost.h"

#include <QPointer>

class BaseMovieViewController;
class QStackedWidget;

// Shows the player screens in the application window until the drawer root exists: a player
// screen is put over the window's content and taken off again when it is left. The other screens
// movies ask for (actions drawer, help pages, play options, rename prompt) belong to the drawer
// root and are logged and dropped here. Main thread only.
class WindowMovieScreens final : public MovieScreens, public PlayerHost
{
    QS_DECLARE_LOGGING
public:
    // stack: the window's central area; its current page is shown under the player.
    explicit WindowMovieScreens(QStackedWidget *stack);
    ~WindowMovieScreens() override;

    // Installs as the movie screens and the player host (and uninstalls at destruction).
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

    // The shared screen of that player.
    static BaseMovieViewController *playerScreen(Player player);

private:
    QPointer<QStackedWidget> stack_;
    QPointer<QWidget> under_;
    QPointer<Screen> shown_;
};

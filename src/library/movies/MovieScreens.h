#pragma once

#include <QString>
#include <functional>
#include <memory>

class BrowseItem;
class Movie;
class QObject;

// The screens movies and helper folder rows ask for: the player screens, the actions drawer, the
// help pages, the play options and the rename prompt. The screens layer installs its implementation at start-up; without one, the
// requests are logged and dropped. Main thread only.
class MovieScreens
{
public:
    enum class Player { Vlc, Platform };

    virtual ~MovieScreens() = default;

    // Whether the shared screen of that player is on the main navigation stack already.
    virtual bool isPlayerShown(Player player) = 0;
    // A description of the player screen's parent view controller; empty when it has none.
    virtual QString playerParentDescription(Player player) = 0;
    // Loads the player screen's view, gives it the movie and has the drawer root show it.
    virtual void showPlayer(Player player, const std::shared_ptr<Movie> &movie) = 0;
    // The shared movie actions screen, given the movie, in the right drawer.
    virtual void showMovieActions(const std::shared_ptr<Movie> &movie) = 0;
    // The shared web page screen with a help page (online, else the copy among the resources),
    // pushed animated with its bar visible on the main navigation stack.
    virtual void showHelpPage(const QString &resource, const QString &type, const QString &directory) = 0;
    // The shared play-options screen set up with a helper folder row, pushed animated with its bar
    // visible on the navigation stack that holds viewController.
    virtual void showPlayOptions(const std::shared_ptr<BrowseItem> &item, QObject *viewController) = 0;
    // An alert in the plain text-input style: title, message, a cancel button without action and
    // an accept button; the text field shows text as placeholder and text, with a clear button.
    virtual void askForText(const QString &title, const QString &message, const QString &text,
                            const QString &cancelTitle, const QString &acceptTitle,
                            std::function<void(const QString &)> accepted) = 0;

    // Null when none is installed.
    static MovieScreens *current();
    static void install(MovieScreens *screens); // nullptr uninstalls
};

/*
 * Declares a fake movie screens that keeps every call as plain values. PlayerShow, HelpPage and
 * TextPrompt hold one call's arguments each, with one list per kind of call, in call order.
 * shownPlayers and parentDescription are what the test sets for the two queries to answer.
 */
#pragma once

#include "library/movies/MovieScreens.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

// Records what movies and folder rows ask of the screens. Installs itself for its lifetime.
class RecordingMovieScreens final : public MovieScreens
{
public:
    struct PlayerShow
    {
        Player player;
        std::shared_ptr<Movie> movie;
    };
    struct HelpPage
    {
        QString resource;
        QString type;
        QString directory;
    };
    struct TextPrompt
    {
        QString title;
        QString message;
        QString text;
        QString cancelTitle;
        QString acceptTitle;
        // Held unrun; calling it with a string acts as the user accepting the prompt with that
        // text.
        std::function<void(const QString &)> accepted;
    };

    RecordingMovieScreens();
    ~RecordingMovieScreens() override;

    bool isPlayerShown(Player player) override;
    QString playerParentDescription(Player player) override;
    void showPlayer(Player player, const std::shared_ptr<Movie> &movie) override;
    void showMovieActions(const std::shared_ptr<Movie> &movie) override;
    void showHelpPage(const QString &resource, const QString &type, const QString &directory) override;
    void showPlayOptions(const std::shared_ptr<BrowseItem> &item, QObject *viewController) override;
    void askForText(const QString &title, const QString &message, const QString &text, const QString &cancelTitle,
                    const QString &acceptTitle, std::function<void(const QString &)> accepted) override;

    // What the test says is on screen.
    QList<Player> shownPlayers;
    // Answered for every player, whichever one is asked about.
    QString parentDescription;

    QList<PlayerShow> playerShows;
    QList<std::shared_ptr<Movie>> actionShows;
    QList<HelpPage> helpPages;
    // Only the item is kept; the view controller passed along is dropped.
    QList<std::shared_ptr<BrowseItem>> playOptions;
    QList<TextPrompt> textPrompts;
};

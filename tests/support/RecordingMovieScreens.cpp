/*
 * Installed as the current movie screens for its lifetime, it appends each show or prompt call to
 * its matching list in call order. The two queries answer from fields the test sets.
 */
#include "support/RecordingMovieScreens.h"

RecordingMovieScreens::RecordingMovieScreens()
{
    MovieScreens::install(this);
}

RecordingMovieScreens::~RecordingMovieScreens()
{
    // Uninstalls only if still current, so a fake installed later is not removed when an earlier
    // one goes.
    if (MovieScreens::current() == this)
        MovieScreens::install(nullptr);
}

bool RecordingMovieScreens::isPlayerShown(Player player)
{
    // True only for players the test put in shownPlayers; no call here ever changes that list.
    return shownPlayers.contains(player);
}

QString RecordingMovieScreens::playerParentDescription(Player player)
{
    Q_UNUSED(player);
    return parentDescription;
}

void RecordingMovieScreens::showPlayer(Player player, const std::shared_ptr<Movie> &movie)
{
    playerShows.append({player, movie});
}

void RecordingMovieScreens::showMovieActions(const std::shared_ptr<Movie> &movie)
{
    actionShows.append(movie);
}

void RecordingMovieScreens::showHelpPage(const QString &resource, const QString &type, const QString &directory)
{
    helpPages.append({resource, type, directory});
}

void RecordingMovieScreens::showPlayOptions(const std::shared_ptr<BrowseItem> &item, QObject *viewController)
{
    Q_UNUSED(viewController);
    playOptions.append(item);
}

void RecordingMovieScreens::askForText(const QString &title, const QString &message, const QString &text,
                                       const QString &cancelTitle, const QString &acceptTitle,
                                       std::function<void(const QString &)> accepted)
{
    // The accept callback is stored, not run; calling the stored accepted with a string stands in
    // for the user accepting that text.
    textPrompts.append({title, message, text, cancelTitle, acceptTitle, std::move(accepted)});
}

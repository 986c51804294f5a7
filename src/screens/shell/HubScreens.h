#pragma once

#include "platform/Logger.h"

#include <QList>
#include <QString>
#include <memory>

class BrowseItem;
class Movie;
class Screen;

// Where the drawer root gets the screens and services that other parts of the application build.
// Each is filled by the part that builds it, installed at launch; the defaults log and do nothing,
// except for the two screens the drawer root cannot be without (the computers list and the
// navigator menu), which are plain placeholder screens until filled. Screens answered are kept by
// their makers (shared screens); the drawer root does not delete them. Main thread only.
class HubScreens
{
    QS_DECLARE_LOGGING
public:
    virtual ~HubScreens() = default;

    // The root of the main stack (ListViewController's shared screen).
    virtual Screen *computersList();
    // A new root for the left drawer (NavigatorViewController).
    virtual Screen *makeNavigatorMenu();
    // MovieListViewController's shared screen; null: none yet.
    virtual Screen *movieList();
    // SetupInstructionsVC's shared screen, presented modally over the drawer root.
    virtual Screen *setupInstructions();
    // SettingsViewController's shared screen.
    virtual Screen *settings();
    // The news screen (the central access factory's feedsViewController by default).
    virtual Screen *news();
    // Asks the news for a refresh (force: even when asked recently); the news screen posts
    // "QS_RefreshNews".
    virtual void refreshNews(bool force);
    // The bookmarks screen (BookmarksViewController's shared screen), pushed onto the folder
    // browser's stack; null: none yet.
    virtual Screen *bookmarks();
    // NetworkLinkController's shared screen, presented modally in its own stack (the folder browser
    // pushes it onto its own).
    virtual Screen *networkStreamPicker();
    // TaggingViewController's shared screen, given the movies (setMovies:).
    virtual Screen *tagging(const QList<std::shared_ptr<Movie>> &movies);
    // The movie actions screen, given the movie.
    virtual Screen *movieActions(const std::shared_ptr<Movie> &movie);
    // The play options screen set up with a helper folder row.
    virtual Screen *playOptions(const std::shared_ptr<BrowseItem> &item);
    // The shared web page screen with a help page: translateUrl is the help site's page (empty
    // while no site is set), else the bundled resource of that type in that folder.
    virtual Screen *helpPage(const QString &translateUrl, const QString &resource, const QString &type,
                             const QString &directory);
    // The shared web page screen loading the maker's streaming page (url may be empty: no site).
    virtual Screen *streamingPage(const QString &url);
    // The same with the sharing page.
    virtual Screen *sharingPage(const QString &url);
    // The maker's site address ("https://host"); empty: none, pages come from the bundle.
    virtual QString siteAddress();
    // The Dropbox import, from the screen (dismissAfterSelection as the import takes it).
    virtual void pickDropbox(Screen *from, bool dismissAfterSelection);
    // A video advert from the screen with the tracking tag.
    virtual void playVideoAd(Screen *from, const QString &trackingTag);

    // The installed one, else the defaults.
    static HubScreens &current();
    // Not owned; nullptr restores the defaults.
    static void install(HubScreens *screens);
};

/*
 * Serves the drawer root's screens by handing out the application's process-wide screen instances,
 * first giving them the movie, movies or browse item they should show. Only the navigator menu is
 * made afresh on each call; every other screen is a shared instance, so each call replaces what an
 * earlier call set on it. The help, streaming and sharing pages are all one web page controller,
 * and each call points that same page somewhere new. The two static installers run once at
 * start-up: one gives the movie list its routes, the other makes the news screen and fetches its
 * feeds.
 */
#include "AppHubScreens.h"

#include "ads/QSVideoAd.h"
#include "library/downloads/DBDownloadManager.h"
#include "library/movies/BrowseItem.h"
#include "helperlink/CentralAccessFactory.h"
#include "screens/BookmarkViewController.h"
#include "screens/BrowseViewController.h"
#include "screens/FeedsView.h"
#include "screens/FeedsViewController.h"
#include "screens/ListViewController.h"
#include "screens/LoginViewController.h"
#include "screens/MovieActionsViewController.h"
#include "screens/MovieListViewController.h"
#include "screens/NavigatorViewController.h"
#include "screens/NetworkLinkController.h"
#include "screens/PlayViewController.h"
#include "screens/SettingsViewController.h"
#include "screens/SetupInstructionsVC.h"
#include "screens/TaggingViewController.h"
#include "screens/WebViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSNavigationController.h"

Screen *AppHubScreens::computersList()
{
    return &ListViewController::sharedInstance();
}

Screen *AppHubScreens::makeNavigatorMenu()
{
    // A new object on each call, unlike the shared instances the other methods return.
    return new NavigatorViewController;
}

Screen *AppHubScreens::movieList()
{
    return &MovieListViewController::sharedInstance();
}

Screen *AppHubScreens::tagging(const QList<std::shared_ptr<Movie>> &movies)
{
    // The shared screen keeps only the latest list: setMovies replaces the movies of any earlier
    // call.
    TaggingViewController &screen = TaggingViewController::sharedInstance();
    screen.setMovies(movies);
    return &screen;
}

Screen *AppHubScreens::movieActions(const std::shared_ptr<Movie> &movie)
{
    // A null movie gives no screen and leaves the shared instance untouched, so callers must
    // expect nullptr.
    if (!movie)
        return nullptr;
    MovieActionsViewController &screen = MovieActionsViewController::sharedInstance();
    screen.setMovie(movie);
    return &screen;
}

Screen *AppHubScreens::bookmarks()
{
    return &BookmarkViewController::sharedInstance();
}

Screen *AppHubScreens::networkStreamPicker()
{
    return &NetworkLinkController::sharedInstance();
}

Screen *AppHubScreens::setupInstructions()
{
    return &SetupInstructionsVC::sharedInstance();
}

Screen *AppHubScreens::settings()
{
    return &SettingsViewController::sharedInstance();
}

Screen *AppHubScreens::playOptions(const std::shared_ptr<BrowseItem> &item)
{
    if (!item)
        return nullptr;
    PlayViewController &screen = PlayViewController::sharedInstance();
    // The item is dereferenced here, which is why a null item returns nullptr first.
    screen.setupWithBrowseItem(*item);
    return &screen;
}

// The web page screen knows the maker's site itself: without one it shows the bundled copies.
Screen *AppHubScreens::helpPage(const QString &, const QString &resource, const QString &, const QString &)
{
    // Only the resource is used; the translate address, type and directory are ignored.
    WebViewController &page = WebViewController::sharedInstance();
    page.showHelpPage(resource);
    return &page;
}

Screen *AppHubScreens::streamingPage(const QString &)
{
    WebViewController &page = WebViewController::sharedInstance();
    // The url argument is ignored, and a fixed site page name is shown instead; sharingPage does
    // the same with its own name.
    page.showSitePage(QStringLiteral("reelcast-stream"));
    return &page;
}

Screen *AppHubScreens::sharingPage(const QString &)
{
    WebViewController &page = WebViewController::sharedInstance();
    page.showSitePage(QStringLiteral("reelcast-sharing"));
    return &page;
}

QString AppHubScreens::siteAddress()
{
    return NoInterfaceWebViewController::siteAddress();
}

void AppHubScreens::pickDropbox(Screen *from, bool dismissAfterSelection)
{
    DBDownloadManager::pickDropboxFromViewController(from, dismissAfterSelection);
}

void AppHubScreens::playVideoAd(Screen *from, const QString &trackingTag)
{
    QSVideoAd::sharedInstance().playVideoFromViewController(from, trackingTag);
}

// The feeds are fetched once at launch (installNewsScreen); after that only a forced refresh (the
// user's) asks them again.
void AppHubScreens::refreshNews(bool force)
{
    // A false force does nothing at all.
    if (force)
        FeedsView::refreshAll();
}

void AppHubScreens::installNewsScreen()
{
    // The maker must be set before feedsViewController() is asked, so that the factory can build
    // the screen on that first request.
    CentralAccessFactory::sharedFactory().setFeedsViewControllerMaker(
        []() -> QObject * { return FeedsViewController::makeForApplication(); });
    CentralAccessFactory::sharedFactory().feedsViewController();
    FeedsView::refreshAll();
}

void AppHubScreens::installMovieListRoutes()
{
    MovieListViewController::Routes routes;
    // Both are presented from the main stack in a stack of their own.
    routes.login = [] {
        HubController::sharedInstance().mainNavController()->pushModalViewController(
            &LoginViewController::sharedInstance(), true, true);
    };
    routes.browser = [] {
        HubController::sharedInstance().mainNavController()->pushModalViewController(
            &BrowseViewController::sharedInstance(), true, true);
    };
    // Unlike the other two routes, this one pushes no screen; the computers list only shows its
    // alert.
    routes.connectToComputer = [] { ListViewController::sharedInstance().showAlertAboutConnectingToComputers(); };
    MovieListViewController::setRoutes(std::move(routes));
    MovieListViewController::installHubRoutes();
}

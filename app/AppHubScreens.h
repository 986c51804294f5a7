#pragma once

#include "screens/shell/HubScreens.h"

// The screens and services the drawer root shows, as this build has them: the computers list,
// the navigator menu, the movie list, the set-up screen, the settings, the news, the play options, the
// tagging and movie actions drawers, the bookmarks, the internet streams picker, the web pages, the
// Dropbox import and the video adverts. Main thread only.
class AppHubScreens final : public HubScreens
{
public:
    Screen *computersList() override;
    Screen *makeNavigatorMenu() override;
    Screen *movieList() override;
    Screen *tagging(const QList<std::shared_ptr<Movie>> &movies) override;
    Screen *movieActions(const std::shared_ptr<Movie> &movie) override;
    Screen *bookmarks() override;
    Screen *networkStreamPicker() override;
    Screen *setupInstructions() override;
    Screen *settings() override;
    void refreshNews(bool force) override;
    Screen *playOptions(const std::shared_ptr<BrowseItem> &item) override;
    Screen *helpPage(const QString &translateUrl, const QString &resource, const QString &type,
                     const QString &directory) override;
    Screen *streamingPage(const QString &url) override;
    Screen *sharingPage(const QString &url) override;
    QString siteAddress() override;
    void pickDropbox(Screen *from, bool dismissAfterSelection) override;
    void playVideoAd(Screen *from, const QString &trackingTag) override;

    // The movie list's ways to the login screen, the folder browser and the computers list.
    static void installMovieListRoutes();
    // The news screen as the central access factory makes it; made at once and its feeds fetched
    // once for this launch, so that the navigator knows about news before the screen is opened.
    static void installNewsScreen();
};

#pragma once

#include "screens/shell/HubScreens.h"

// The screens and services the drawer root shows, as this build has them: the computers list,
// the navigator menu, the movie list, the play options, the tagging and movie actions drawers,
// the internet streams picker, the web pages, the Dropbox import and the video adverts. Set-up,
// settings and news keep the drawer root's defaults until their screens exist. Main thread only.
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
};

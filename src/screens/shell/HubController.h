#pragma once

#include "platform/Logger.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class Movie;
class PlayableMovie;
class QSDrawerController;
class QSNavigationController;
class QWidget;
class Screen;

// The one root of the user interface: the drawer container the key window shows, with the main
// navigation stack in the centre, the navigator menu's stack in the left drawer and, on demand, a
// third stack in the right drawer. Every part that shows a screen, a movie, a drawer, a help page
// or the set-up screen does it through here, so that drawers, popovers and the main stack stay
// consistent. Screens other parts build come through HubScreens. Main thread only.
class HubController final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString DrawersChangedNotification = QStringLiteral("QS_DrawersChangedNotification");
    static inline const QString HideDrawersNotification = QStringLiteral("QS_HideDrawersNotification");
    // The user-info keys of "QS_DrawersChangedNotification": the open sides (0 none, 1 left, 2 right).
    static inline const QString ChangeOldKey = QStringLiteral("old");
    static inline const QString ChangeNewKey = QStringLiteral("new");
    static inline const QString ChangeKindKey = QStringLiteral("kind");
    // Said once per session when the keyring did not save the password table (the password is
    // still used until the program ends).
    static inline const QString PasswordNotSavedTitle = QStringLiteral("Password Not Saved");
    static inline const QString PasswordNotSavedMessage =
        QStringLiteral("The keyring did not save the password. Reelcast keeps it until you quit and will ask for it "
                       "again next time.");
    // The right drawer's maximum width.
    static constexpr int rightDrawerWidthTablet = 350;
    static constexpr int rightDrawerWidthPhone = 250;

    // Made on the first call (the application's launch); lives for the process.
    static HubController &sharedInstance();
    // Test-only: drops the hub (and its stacks) so that the next sharedInstance() makes a new one.
    static void resetForTesting();

    QSDrawerController *drawerController() const;
    // The right drawer's stack: null until the first showRightViewController().
    QSNavigationController *rightNavController() const;
    // The main stack (also the central access factory's navController) and the left one.
    QSNavigationController *mainNavController() const;
    QSNavigationController *leftNavController() const;
    // What the key window shows: the drawer container's view.
    QWidget *containerView() const;

    void showCentralViewController(Screen *screen, int visibility = 1);
    void showRemotesList();
    void showMoviesList();
    void showSetup();
    void showSettings();
    void showNews();
    void showHelpPage(const QString &pageName);
    void showStreamingPage();
    void showSharingPage();
    void showNetworkStreamPicker();
    void pickDropboxFile();
    // A player screen: shown centrally with the bar hidden.
    void showMovieView(Screen *playerScreen);
    // The libvlc player screen plays the movie (internet and Dropbox streams).
    void playMovie(const std::shared_ptr<PlayableMovie> &movie);
    void showRightViewController(Screen *screen);
    void showTagsForMovies(const QList<std::shared_ptr<Movie>> &movies);
    void showMovieSettingsViewController(Screen *screen);
    void showVideoAdWithTrackingTag(const QString &trackingTag);
    // The view of the main stack's top screen (anchor for action sheets).
    QWidget *topCentralView() const;
    void hideDrawersAndPopovers();
    void hideDrawersAndPopoversWithCompletion(std::function<void(bool finished)> completion);
    void showLeftButtonOnViewController(Screen *screen, bool animated);
    void leftButtonClicked();
    void setLeftDrawerSwipeEnabled(bool enabled);

    // The address of a page of the maker's site with that path; empty while no site is set.
    static QString siteUrl(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HubController();
    ~HubController() override;

    void drawersChanged(int oldSide, int newSide);
    void removeRightDrawerScreen();

    QPointer<QSDrawerController> drawerController_;
    QPointer<QSNavigationController> mainNav_;
    QPointer<QSNavigationController> leftNav_;
    QPointer<QSNavigationController> rightNavController_;
};

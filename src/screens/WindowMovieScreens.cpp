/*
 * Plays the shared VLC or GStreamer player screens inside the window's stacked widget. showPlayer
 * adds the player's view as a page and switches to it, remembering the page it covered, and
 * popPlayer switches back and detaches the view again. install makes one object both the movie
 * screens and the player host. The destructor detaches a player view still in the stack and
 * uninstalls only where this object is still the one installed. Requests for the other screens are
 * only logged.
 */
#include "screens/WindowMovieScreens.h"

#include "library/movies/Movie.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/vlc/VLCMovieViewController.h"

#include <QStackedWidget>

QS_DEFINE_LOGGING(WindowMovieScreens, 7)

WindowMovieScreens::WindowMovieScreens(QStackedWidget *stack)
    : stack_(stack)
{
}

WindowMovieScreens::~WindowMovieScreens()
{
    // A player screen lives on after the window: its view must not go down with the window
    // while its engine may still draw into it.
    if (stack_ && shown_ && shown_->isViewLoaded() && stack_->indexOf(shown_->view()) >= 0) {
        stack_->removeWidget(shown_->view());
        shown_->view()->setParent(nullptr);
    }
    // Cleared only while this is still current, so a host installed later by other code stays in
    // place.
    if (MovieScreens::current() == this)
        MovieScreens::install(nullptr);
    if (PlayerHost::current() == this)
        PlayerHost::install(nullptr);
}

void WindowMovieScreens::install()
{
    MovieScreens::install(this);
    PlayerHost::install(this);
}

BaseMovieViewController *WindowMovieScreens::playerScreen(Player player)
{
    // Any other player value gets the GStreamer screen.
    if (player == Player::Vlc)
        return VLCMovieViewController::sharedInstance();
    return AVMovieViewController::sharedInstance();
}

bool WindowMovieScreens::isPlayerShown(Player player)
{
    const Screen::Appearance appearance = playerScreen(player)->appearance();
    // A screen that is still appearing counts as shown.
    return appearance == Screen::Appearance::Appeared || appearance == Screen::Appearance::Appearing;
}

QString WindowMovieScreens::playerParentDescription(Player player)
{
    Screen *parent = playerScreen(player)->parentScreen();
    return parent ? QString::fromLatin1(parent->metaObject()->className()) : QString();
}

void WindowMovieScreens::showPlayer(Player player, const std::shared_ptr<Movie> &movie)
{
    if (!stack_ || !movie)
        return;
    BaseMovieViewController *screen = playerScreen(player);
    // The view first, so that the screen's adaptor exists when it is given the movie.
    QWidget *view = screen->view();
    screen->setMovieToPlay(movie);
    // The page to return to when the player is popped; being a QPointer, it reads as null if that
    // page is deleted meanwhile.
    under_ = stack_->currentWidget();
    shown_ = screen;
    // A player shown again is already a page of the stack and is not added twice.
    if (stack_->indexOf(view) < 0)
        stack_->addWidget(view);
    Screen::transition(nullptr, screen, false, [this, view](const std::function<void()> &done) {
        stack_->setCurrentWidget(view);
        done();
    });
}

void WindowMovieScreens::popPlayer(Screen *player)
{
    if (!stack_ || !player || !player->isViewLoaded())
        return;
    QWidget *view = player->view();
    // The way out is animated, and the view is unparented rather than deleted, because the player
    // screen outlives this showing.
    Screen::transition(player, nullptr, true, [this, view](const std::function<void()> &done) {
        if (under_)
            stack_->setCurrentWidget(under_);
        stack_->removeWidget(view);
        view->setParent(nullptr);
        done();
    });
}

void WindowMovieScreens::setLeftDrawerSwipeEnabled(bool enabled)
{
    QSLogVerbose("no drawers yet: left drawer swipe %d", int(enabled));
}

void WindowMovieScreens::showVideoAdWithTrackingTag(const QString &trackingTag)
{
    QSLogInfo("no video adverts yet: %@", trackingTag);
}

void WindowMovieScreens::showStreamingPage()
{
    QSLogInfo("no help pages yet: streaming page");
}

void WindowMovieScreens::showMovieActions(const std::shared_ptr<Movie> &movie)
{
    QSLogInfo("no actions drawer yet for %@", movie ? movie->title() : QString());
}

void WindowMovieScreens::showHelpPage(const QString &resource, const QString &type, const QString &directory)
{
    QSLogInfo("no help pages yet: %@.%@ in %@", resource, type, directory);
}

void WindowMovieScreens::showPlayOptions(const std::shared_ptr<BrowseItem> &, QObject *)
{
    QSLogInfo("no play options screen yet");
}

// The answer callback is dropped together with the request.
void WindowMovieScreens::askForText(const QString &title, const QString &, const QString &, const QString &,
                                    const QString &, std::function<void(const QString &)>)
{
    QSLogInfo("no text prompt yet: %@", title);
}

/*
 * Runs the player screen's life cycle. Each step does the screen's own share (view size,
 * analytics, remote-control registration, the one-time engine start) and hands the rest to the
 * helper. On the "will" steps the helper runs before the base Screen, and on the "did" steps it
 * runs after it. playVideoSent_ is cleared by setMovieToPlay and set on the first viewWillAppear,
 * so the same movie is started once however often the screen appears. The HUD is made by the first
 * showHud and dropped by hideHud.
 */
#include "player/BaseMovieViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/UIViewQS.h"
#include "platform/ui/View.h"
#include "player/BaseMovieVCHelper.h"
#include "player/RemoteControlEvents.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QS_DEFINE_LOGGING(BaseMovieViewController, 7)

BaseMovieViewController::BaseMovieViewController(QObject *parent)
    : Screen(parent)
    , helper_(std::make_unique<BaseMovieVCHelper>(this))
{
}

BaseMovieViewController::~BaseMovieViewController()
{
    // Registration is ended here as well as in viewWillDisappear, so no handler capturing this
    // outlives the screen.
    RemoteControlEvents::sharedInstance().endReceivingRemoteControlEvents(this);
}

void BaseMovieViewController::setMovieToPlay(const std::shared_ptr<PlayableMovie> &movie)
{
    playVideoSent_ = false;
    helper_->setMovieToPlay(movie);
}

void BaseMovieViewController::loadView()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a 1024 by 700 frame is used. Only its size counts, because the
    // view is placed at the origin.
    const QRect frame = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 700);
    setView(UIViewQS::flexibleViewWithFrame(QRect(QPoint(0, 0), frame.size())));
    helper_->loadView();
}

void BaseMovieViewController::viewWillAppear(bool animated)
{
    QSAnalytics::trackScreen(QStringLiteral("BaseMovieViewController"));
    RemoteControlEvents::sharedInstance().beginReceivingRemoteControlEvents(
        this, [this](const RemoteControlEvent &event) { remoteControlReceivedWithEvent(event); });
    view()->setFocus();
    if (!playVideoSent_) {
        playVideoSent_ = true;
        playVideo();
    }
    helper_->viewWillAppear();
    Screen::viewWillAppear(animated);
}

void BaseMovieViewController::viewDidAppear(bool animated)
{
    Screen::viewDidAppear(animated);
    helper_->viewDidAppear();
}

void BaseMovieViewController::viewWillDisappear(bool animated)
{
    RemoteControlEvents::sharedInstance().endReceivingRemoteControlEvents(this);
    helper_->viewWillDisappear();
    Screen::viewWillDisappear(animated);
}

void BaseMovieViewController::viewDidDisappear(bool animated)
{
    Screen::viewDidDisappear(animated);
    helper_->viewDidDisappear();
}

int BaseMovieViewController::preferredStatusBarStyle() const
{
    return helper_->preferredStatusBarStyle();
}

bool BaseMovieViewController::prefersStatusBarHidden() const
{
    return helper_->prefersStatusBarHidden();
}

bool BaseMovieViewController::shouldAutorotate() const
{
    return helper_->shouldAutorotate();
}

int BaseMovieViewController::supportedInterfaceOrientations() const
{
    return helper_->supportedInterfaceOrientations();
}

bool BaseMovieViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    return helper_->shouldAutorotateToInterfaceOrientation(orientation);
}

void BaseMovieViewController::remoteControlReceivedWithEvent(const RemoteControlEvent &event)
{
    helper_->handleRemoteEvent(event);
}

void BaseMovieViewController::showHud(const QString &title, const QString &detail)
{
    if (!isViewLoaded())
        return;
    // The HUD is made once and then reused, so later calls only change its two labels.
    if (!hud_) {
        hud_ = ProgressHUD::showHUDAddedTo(view(), true);
        hud_->setYOffset(-45);
        hud_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    hud_->setLabelText(title);
    hud_->setDetailsLabelText(detail);
}

void BaseMovieViewController::hideHud()
{
    if (hud_)
        hud_->hideHUD(true);
    // The pointer is cleared even if the HUD was already gone, so the next showHud makes a fresh
    // one.
    hud_ = nullptr;
}

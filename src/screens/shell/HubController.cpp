/*
 * Builds and holds the application's shell: a main navigation stack rooted at the computers list,
 * a left stack with the navigator menu, and a drawer controller that joins them, with a right
 * stack made when a settings or tagging screen is first shown. Central screens go through
 * showCentralViewController, which pops back to a screen already on the main stack or else pushes
 * it, closes the drawer and forces an orientation the screen allows. A new right screen is
 * installed only after any open drawer has finished closing. hideDrawersAndPopovers empties the
 * right drawer, and so does the end of a drawer gesture that leaves the right side closed. A
 * single instance is made on first use, and only resetForTesting deletes it.
 */
#include "screens/shell/HubController.h"

#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/UIDeviceQS.h"
#include "foundation/UIViewControllerRotationForce.h"
#include "helperlink/CentralAccessFactory.h"
#include "platform/QsFormat.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "player/vlc/VLCMovieViewController.h"
#include "screens/shell/HubScreens.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSRotatingVC.h"
#include "screens/shell/UIViewControllerNavbarVisibility.h"
#include "screens/style/UINavigationBarReelcastStyling.h"

#include <QEvent>

QS_DEFINE_LOGGING(HubController, 7)

namespace {
HubController *&instance()
{
    // The pointer is never deleted at exit.
    static HubController *hub = nullptr;
    return hub;
}

// A drawer stack's look: light status text, white title, the blue bar.
void styleDrawerStack(QSNavigationController *stack)
{
    stack->setOverrideStatusStyle(1);
    stack->navigationBar()->setTitleColor(Qt::white);
    UINavigationBarReelcastStyling::styleBlue(stack->navigationBar());
}

int rightDrawerWidth()
{
    // This is re-read on every resize of the drawer view and before each right screen is opened.
    return UIDeviceQS::isIpad() ? HubController::rightDrawerWidthTablet : HubController::rightDrawerWidthPhone;
}
} // namespace

HubController &HubController::sharedInstance()
{
    // Main thread only (it makes widgets): the first call makes it.
    if (!instance())
        instance() = new HubController;
    return *instance();
}

void HubController::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

HubController::HubController()
{
    HubScreens &screens = HubScreens::current();
    Screen *list = screens.computersList();
    UIViewControllerNavbarVisibility::qsSetNavBarVisiblilty(list, 1);

    // Both stacks are parented to the hub and go with it.
    mainNav_ = new QSNavigationController(list, this);
    mainNav_->setOverrideStatusStyle(1);
    // The factory gets the main stack. The destructor clears it only while it still points here.
    CentralAccessFactory::sharedFactory().setNavController(mainNav_);
    mainNav_->navigationBar()->setBarStyle(1);

    Screen *menu = screens.makeNavigatorMenu();
    // The menu is made for this hub: it goes with it.
    if (menu && !menu->parent())
        menu->setParent(this);
    leftNav_ = new QSNavigationController(menu, this);
    styleDrawerStack(leftNav_);

    // There is no right drawer at first; showRightViewController installs one when needed.
    drawerController_ = new QSDrawerController(mainNav_, leftNav_, nullptr, this);
    drawerController_->setMaximumRightDrawerWidth(rightDrawerWidth());
    // The window may change between phone and tablet sizes with the drawer open.
    drawerController_->view()->installEventFilter(this);
    setLeftDrawerSwipeEnabled(true);

    QPointer<HubController> self(this);
    // When a swipe ends anywhere but on the right side, the right screen is dropped, so a stale
    // settings screen is not shown on the next open.
    drawerController_->setGestureCompletionBlock([self](DrawerController *drawer) {
        if (self && drawer->openSide() != DrawerController::Side::Right)
            self->removeRightDrawerScreen();
    });
    // With this as the context object, the connection ends with the hub. The sides are passed on
    // as ints.
    connect(drawerController_, &DrawerController::openSideChanged, this,
            [this](DrawerController::Side oldSide, DrawerController::Side newSide) {
                drawersChanged(int(oldSide), int(newSide));
            });
    NSNotificationCenterQS::addObserverOwnedBy(this, CentralAccessFactory::PasswordNotSavedNotification,
                                               [](const Notification &) {
                                                   QSBlockAlertView::alertWithTitle(PasswordNotSavedTitle,
                                                                                    PasswordNotSavedMessage,
                                                                                    QStringLiteral("Ok"))
                                                       ->show();
                                               });
}

HubController::~HubController()
{
    auto &factory = CentralAccessFactory::sharedFactory();
    // The check leaves alone a stack that the factory got after this one.
    if (factory.navController() == mainNav_)
        factory.setNavController(nullptr);
}

bool HubController::eventFilter(QObject *watched, QEvent *event)
{
    // The width is recomputed because a resize can cross between the phone and tablet sizes. The
    // event is never consumed.
    if (event->type() == QEvent::Resize && drawerController_ && watched == drawerController_->view())
        drawerController_->setMaximumRightDrawerWidth(rightDrawerWidth());
    return QObject::eventFilter(watched, event);
}

QWidget *HubController::containerView() const
{
    return drawerController_ ? drawerController_->view() : nullptr;
}

void HubController::drawersChanged(int oldSide, int newSide)
{
    // No notification is posted when the side did not change.
    if (oldSide == newSide)
        return;
    NSNotificationCenterQS::postNotificationName(DrawersChangedNotification, this,
                                                 {{ChangeKindKey, 1}, {ChangeOldKey, oldSide}, {ChangeNewKey, newSide}});
}

void HubController::removeRightDrawerScreen()
{
    if (drawerController_ && drawerController_->rightDrawerViewController())
        drawerController_->setRightDrawerViewController(nullptr);
}

void HubController::showCentralViewController(Screen *screen, int visibility)
{
    if (!screen)
        return;
    // A screen already on the stack is popped back to. With [list, movies, player], showing movies
    // drops player.
    if (mainNav_->viewControllers().contains(screen))
        mainNav_->popToViewController(screen, true);
    else
        mainNav_->pushViewController(screen, true, visibility);
    // The drawer closes on every call, even when nothing was pushed.
    drawerController_->closeDrawerAnimated(true);
    // Screens that are not QSRotatingVC allow every orientation.
    int mask = QSRotatingVC::allOrientations;
    if (auto *rotating = qobject_cast<QSRotatingVC *>(screen))
        mask = rotating->supportedInterfaceOrientations();
    UIViewControllerRotationForce::rotateToSupportedOrientation(mask);
}

void HubController::showRemotesList()
{
    // Going back to the root of the main stack reaches the remotes list.
    mainNav_->popToRootViewController(true);
    drawerController_->closeDrawerAnimated(true);
}

void HubController::showMoviesList()
{
    showCentralViewController(HubScreens::current().movieList());
}

void HubController::showSetup()
{
    // Setup is presented through the drawer controller and is not pushed on the main stack.
    if (Screen *setup = HubScreens::current().setupInstructions())
        drawerController_->presentScreen(setup, true);
}

void HubController::showSettings()
{
    showCentralViewController(HubScreens::current().settings());
}

void HubController::showNews()
{
    showCentralViewController(HubScreens::current().news());
}

QString HubController::siteUrl(const QString &path)
{
    // With no site address every URL is empty. Otherwise exactly one slash joins the parts: "S" or
    // "S/" with "P" both give "S/P".
    const QString site = HubScreens::current().siteAddress();
    if (site.isEmpty())
        return QString();
    return site.endsWith(QLatin1Char('/')) ? site + path : site + QLatin1Char('/') + path;
}

void HubController::showHelpPage(const QString &pageName)
{
    // qsFormat puts pageName where %@ stands.
    const QString url = siteUrl(qsFormat("MobileHelp/Reelcast_Site/%@.htm", pageName));
    Screen *page = HubScreens::current().helpPage(url, pageName, QStringLiteral("htm"), QStringLiteral("Reelcast_Site"));
    showCentralViewController(page);
}

void HubController::showStreamingPage()
{
    showCentralViewController(HubScreens::current().streamingPage(siteUrl(QStringLiteral("reelcast-stream"))));
}

void HubController::showSharingPage()
{
    showCentralViewController(HubScreens::current().sharingPage(siteUrl(QStringLiteral("reelcast-sharing"))));
}

void HubController::showNetworkStreamPicker()
{
    // The picker is pushed at once, without waiting for the drawers to finish closing.
    hideDrawersAndPopovers();
    if (Screen *picker = HubScreens::current().networkStreamPicker())
        mainNav_->pushModalViewController(picker, true, true);
}

void HubController::pickDropboxFile()
{
    QPointer<HubController> self(this);
    // The Dropbox picker opens only after the close completes, over whatever screen is then on
    // top.
    hideDrawersAndPopoversWithCompletion([self](bool) {
        if (self)
            HubScreens::current().pickDropbox(self->mainNav_->topViewController(), false);
    });
}

void HubController::showMovieView(Screen *playerScreen)
{
    showCentralViewController(playerScreen, -1);
    // The bar is hidden after the player is shown.
    mainNav_->setNavigationBarHidden(true, true);
}

void HubController::playMovie(const std::shared_ptr<PlayableMovie> &movie)
{
    VLCMovieViewController *player = VLCMovieViewController::sharedInstance();
    // The view first, so that the screen's adaptor exists when it is given the movie.
    player->view();
    player->setMovieToPlay(movie);
    showCentralViewController(player, -1);
}

void HubController::showRightViewController(Screen *screen)
{
    if (!screen)
        return;
    // When the right drawer is already open, its stack's content is swapped, animated, and the
    // drawer stays where it is.
    const bool wasOpen = drawerController_->openSide() == DrawerController::Side::Right;
    if (rightNavController_) {
        rightNavController_->setViewControllers({screen}, wasOpen);
    } else {
        rightNavController_ = new QSNavigationController(screen, this);
        styleDrawerStack(rightNavController_);
    }
    if (wasOpen)
        return; // the content changed in place
    drawerController_->setMaximumRightDrawerWidth(rightDrawerWidth());
    QPointer<HubController> self(this);
    // Any open drawer, such as the left one, closes first. The completion checks the hub and the
    // stack again before it installs the stack and opens the right side.
    drawerController_->closeDrawerAnimated(true, [self](bool) {
        if (!self || !self->rightNavController_)
            return;
        self->drawerController_->setRightDrawerViewController(self->rightNavController_);
        self->drawerController_->openDrawerSide(DrawerController::Side::Right, true);
    });
}

void HubController::showTagsForMovies(const QList<std::shared_ptr<Movie>> &movies)
{
    showRightViewController(HubScreens::current().tagging(movies));
}

void HubController::showMovieSettingsViewController(Screen *screen)
{
    showRightViewController(screen);
}

void HubController::showVideoAdWithTrackingTag(const QString &trackingTag)
{
    HubScreens::current().playVideoAd(mainNav_->topViewController(), trackingTag);
}

QWidget *HubController::topCentralView() const
{
    Screen *top = mainNav_ ? mainNav_->topViewController() : nullptr;
    return top ? top->view() : nullptr;
}

void HubController::hideDrawersAndPopovers()
{
    hideDrawersAndPopoversWithCompletion({});
}

void HubController::hideDrawersAndPopoversWithCompletion(std::function<void(bool finished)> completion)
{
    QPointer<HubController> self(this);
    // The completion is moved into the close callback and runs after the right screen is removed.
    drawerController_->closeDrawerAnimated(true, [self, completion = std::move(completion)](bool finished) {
        if (self)
            self->removeRightDrawerScreen();
        if (completion)
            completion(finished);
    });
    // Popovers close and the notification goes out at once, before the drawer animation ends.
    QSNavigationController::dismissPopovers(this);
    NSNotificationCenterQS::postNotificationName(HideDrawersNotification, this);
}

void HubController::showLeftButtonOnViewController(Screen *screen, bool)
{
    if (!screen)
        return;
    QPointer<HubController> self(this);
    screen->navigationItem()->setLeftBarButtonItem(DrawerController::menuButtonItem(this, [self] {
        if (self)
            self->leftButtonClicked();
    }, screen));
}

void HubController::leftButtonClicked()
{
    drawerController_->toggleDrawerSide(DrawerController::Side::Left, true);
}

void HubController::setLeftDrawerSwipeEnabled(bool enabled)
{
    // Only the opening gestures are switched; every closing gesture stays enabled.
    drawerController_->setOpenDrawerGestureModeMask(enabled ? unsigned(DrawerController::OpenAll)
                                                            : unsigned(DrawerController::OpenNone));
    drawerController_->setCloseDrawerGestureModeMask(DrawerController::CloseAll);
    // Disabling while the left drawer is open also closes it.
    if (!enabled && drawerController_->openSide() == DrawerController::Side::Left)
        drawerController_->closeDrawerAnimated(true);
}

QSDrawerController *HubController::drawerController() const
{
    return drawerController_;
}

QSNavigationController *HubController::rightNavController() const
{
    return rightNavController_;
}

QSNavigationController *HubController::mainNavController() const
{
    return mainNav_;
}

QSNavigationController *HubController::leftNavController() const
{
    return leftNav_;
}

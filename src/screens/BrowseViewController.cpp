/*
 * Runs the folder browser: a toolbar of five shortcuts over a lazy paged scroller whose pages are
 * DirectoryViews, one per directory page of the current remote. The shortcut and key methods ask
 * the remote to move to a folder (home, drives, the up row, the shown page on refresh). While the
 * screen is on show, the remote's directory-changed notice resizes the scroller, reloads its pages
 * and scrolls to the current directory's page. Home, drives, refresh and bookmarks each set a flag
 * in browseDict_, which goes with the play events in didPlay. A single search controller is moved
 * onto the search bar of whichever page the scroller switches to.
 */
#include "screens/BrowseViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/NSMutableDictionaryQS.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/UIImageConvenience.h"
#include "foundation/UIViewControllerQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/DirectoryPage.h"
#include "helperlink/Remote.h"
#include "library/movies/BrowseItem.h"
#include "library/movies/Directory.h"
#include "platform/Logger.h"
#include "platform/QsFormat.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/LazyPagedScrollView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableViewSearchController.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "screens/DirectoryView.h"
#include "screens/shell/HubScreens.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/style/UIColorReelcast2Styling.h"
#include "screens/style/UIViewReelcastStyling.h"

#include <QKeyEvent>
#include <QVBoxLayout>

QS_DEFINE_LOGGING(BrowseViewController, LogLevelDefault)

namespace {
BrowseViewController *&instance()
{
    static BrowseViewController *screen = nullptr;
    return screen;
}

std::shared_ptr<Remote> currentRemote()
{
    return CentralAccessFactory::sharedFactory().currentRemote();
}
} // namespace

// Created on first request; only resetForTesting deletes it.
BrowseViewController &BrowseViewController::sharedInstance()
{
    if (!instance())
        instance() = new BrowseViewController;
    return *instance();
}

// The login observer's owner exists from construction, so loadView can register with it.
// Destroying it with the screen ends the observer.
BrowseViewController::BrowseViewController()
    : authObserver_(std::make_unique<QObject>())
{
}

void BrowseViewController::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

void BrowseViewController::loadView()
{
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    UIViewReelcastStyling::qsSetBackground(root);
    setTitle(QStringLiteral("Pick a Movie"));
    UIViewControllerQS::setBackButtonTitle(this, QStringLiteral("Browse"));
    // Every callback holds this guarded pointer, so a callback after the screen is destroyed does
    // nothing.
    QPointer<BrowseViewController> self(this);
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(
        QStringLiteral("Done"), BarButtonItem::Style::Done, this, [self] { if (self) self->done(); }, this));

    toolbar_ = new Toolbar(root);
    toolbar_->setTintColor(UIColorReelcast2Styling::blueReelcast());
    // Builds a template-image button whose action is a member-function pointer, called through the
    // guarded pointer.
    auto item = [this, self](const QString &image, void (BrowseViewController::*action)()) {
        return new BarButtonItem(UIImageConvenience::templateImageNamed(image), BarButtonItem::Style::Plain, this,
                                 [self, action] {
                                     if (self)
                                         (self->*action)();
                                 },
                                 this);
    };
    // Every button stands between two flexible spaces.
    toolbar_->setItems({BarButtonItem::flexibleSpace(this), item(QStringLiteral("750-home.png"), &BrowseViewController::home),
                        BarButtonItem::flexibleSpace(this), item(QStringLiteral("qs_drive.png"), &BrowseViewController::drives),
                        BarButtonItem::flexibleSpace(this),
                        item(QStringLiteral("729-top-list.png"), &BrowseViewController::bookmarks),
                        BarButtonItem::flexibleSpace(this), item(QStringLiteral("715-globe.png"), &BrowseViewController::network),
                        BarButtonItem::flexibleSpace(this), item(QStringLiteral("207-dropbox.png"), &BrowseViewController::dropbox),
                        BarButtonItem::flexibleSpace(this)});

    // Heard while a screen is pushed over the browser too (play options, bookmarks): that screen
    // is the one to go when the login is lost.
    NSNotificationCenterQS::addObserverOwnedBy(authObserver_.get(), Remote::AuthChangedNotification,
                                               [self](const Notification &) {
                                                   if (self)
                                                       self->authChanged();
                                               });

    // Starts sized for one page; directoryChanged later passes the remote's page count in the same
    // first argument.
    stepScroller_ = new LazyPagedScrollView(root);
    stepScroller_->setDataSource(this);
    stepScroller_->setPageWidth(1, 1);

    // The toolbar sits on top, and the scroller takes all remaining height (stretch 1), with no
    // margins or gaps.
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    layout->addWidget(stepScroller_, 1);
    // The root's filter catches the up and refresh keys; every page installs the same filter.
    root->installEventFilter(this);
}

void BrowseViewController::viewWillAppear(bool animated)
{
    QSRotatingVC::viewWillAppear(animated);
    QSAnalytics::trackScreen(QStringLiteral("BrowseViewController"));
}

void BrowseViewController::viewDidAppear(bool animated)
{
    QSRotatingVC::viewDidAppear(animated);
    QPointer<BrowseViewController> self(this);
    // Directory changes are heard only between viewDidAppear and viewWillDisappear. The login
    // observer is owned by authObserver_, not by this, so removing this screen's observers leaves
    // it in place.
    NSNotificationCenterQS::addObserver(this, Remote::DirectoryChangedNotification, [self](const Notification &) {
        if (self)
            self->directoryChanged();
    });
    auto remote = currentRemote();
    // An empty current folder sends the remote home before the pages are laid out.
    if (remote && remote->currentDir().isEmpty())
        home();
    // Called directly as well, so the pages match the remote even when no change notice arrives.
    directoryChanged();
    // The automatic home of a first visit is not the user's.
    browseDict_ = QVariantMap();
}

void BrowseViewController::viewWillDisappear(bool animated)
{
    QSRotatingVC::viewWillDisappear(animated);
    NSNotificationCenterQS::removeObserverOnMainThread(this);
}

bool BrowseViewController::eventFilter(QObject *watched, QEvent *event)
{
    // ShortcutOverride is accepted so no application shortcut takes the key, and the same key then
    // arrives as a KeyPress. Only the KeyPress acts, so one press moves once. Example: Backspace
    // is accepted as a ShortcutOverride with no action, then its KeyPress calls goUp.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool up = key->key() == Qt::Key_Backspace || (key->key() == Qt::Key_Up && key->modifiers() & Qt::AltModifier);
        const bool reload = key->key() == Qt::Key_F5 || (key->key() == Qt::Key_R && key->modifiers() & Qt::ControlModifier);
        if (up || reload) {
            if (event->type() == QEvent::KeyPress) {
                if (up)
                    goUp();
                else
                    refresh();
            }
            event->accept();
            return true;
        }
    }
    // Every other event goes on to the base class's filter.
    return QSRotatingVC::eventFilter(watched, event);
}

void BrowseViewController::home()
{
    if (auto remote = currentRemote())
        remote->setSpecialDirectory(QStringLiteral("...home..."));
    // The flag is set even when there is no remote.
    NSMutableDictionaryQS::setBool(browseDict_, true, QStringLiteral("usedHome"));
}

void BrowseViewController::drives()
{
    if (auto remote = currentRemote())
        remote->setSpecialDirectory(QStringLiteral("...drives..."));
    NSMutableDictionaryQS::setBool(browseDict_, true, QStringLiteral("usedDrives"));
}

void BrowseViewController::refresh()
{
    auto remote = currentRemote();
    if (remote && stepScroller_) {
        // The shown page's directory becomes current first, so a refresh while an upper page is
        // shown reloads that level.
        if (auto shown = remote->directoryForPage(stepScroller_->page()))
            remote->setCurrentDir(shown->path(), true);
        remote->reloadBrowsingInfo();
    }
    NSMutableDictionaryQS::setBool(browseDict_, true, QStringLiteral("usedRefresh"));
}

void BrowseViewController::push(Screen *screen)
{
    if (!screen)
        return;
    // A null screen, or no navigation stack above, pushes nothing.
    if (auto *stack = ancestorScreen<QSNavigationController>())
        stack->pushViewController(screen, true, 1);
}

void BrowseViewController::bookmarks()
{
    // The flag is set even when no bookmarks screen is returned.
    push(HubScreens::current().bookmarks());
    NSMutableDictionaryQS::setBool(browseDict_, true, QStringLiteral("usedFavs"));
}

void BrowseViewController::network()
{
    push(HubScreens::current().networkStreamPicker());
}

void BrowseViewController::dropbox()
{
    HubScreens::current().pickDropbox(this, true);
}

void BrowseViewController::authChanged()
{
    auto remote = currentRemote();
    // Only the loss of a login acts; a login gained, or no remote, changes nothing.
    if (!remote || remote->authed())
        return;
    // The stack must be loaded and visible, so a login lost while the browser's stack is off
    // screen pops nothing.
    auto *stack = ancestorScreen<QSNavigationController>();
    // The browser alone on its stack stays: asking for the password is the movie list's business.
    if (stack && stack->isViewLoaded() && stack->view()->isVisible() && stack->viewControllers().size() > 1)
        stack->popViewController(true);
}

void BrowseViewController::goUp()
{
    auto remote = currentRemote();
    if (!remote || !stepScroller_)
        return;
    // A page that is not a Directory has no up row, and nothing happens.
    auto shown = std::dynamic_pointer_cast<Directory>(remote->directoryForPage(stepScroller_->page()));
    if (!shown)
        return;
    // The first item marked as the up item wins and its path becomes current. A folder without an
    // up row leaves the remote where it is.
    for (int i = 0; i < shown->browseItemsCount(); ++i) {
        if (auto item = shown->browseItemForIndex(i); item && item->upItem()) {
            remote->setCurrentDir(item->path(), true);
            return;
        }
    }
}

void BrowseViewController::done()
{
    dismissScreen(true);
}

void BrowseViewController::clearSearch()
{
    if (searchController_)
        searchController_->setActive(false, true);
}

void BrowseViewController::didPlay()
{
    // The search closes without animation. The "-first" event is logged only when doOnce answers
    // true, with the same flags as the regular event.
    if (searchController_)
        searchController_->setActive(false, false);
    if (NSUserDefaultsQS::doOnce(QStringLiteral("firstBrowsePlay")))
        QSAnalytics::logEvent(QStringLiteral("BrowsePlay-first"), browseDict_);
    QSAnalytics::logEvent(QStringLiteral("BrowsePlay"), browseDict_);
}

void BrowseViewController::directoryChanged()
{
    auto remote = currentRemote();
    if (!remote || !stepScroller_)
        return;
    // The scroller is resized to the remote's page count before its views are reloaded, then
    // scrolled with animation to the current directory's page.
    stepScroller_->setPageWidth(remote->directoryPagesCount(), 1);
    stepScroller_->reloadViews();
    stepScroller_->setPage(remote->pageOfCurrentDirectory(), true);
}

QWidget *BrowseViewController::lPScrollViewNewView(LazyPagedScroller *)
{
    // Each page the scroller asks for gets its own search bar, this screen as both delegates, and
    // a pull-to-refresh control.
    auto *page = new DirectoryView;
    page->setBrowseViewDelegate(this);
    page->addSearchBar();
    page->setCtSearchDelegate(this);
    auto *pull = new RefreshControl(page);
    QPointer<BrowseViewController> self(this);
    QPointer<RefreshControl> weakPull(pull);
    // The page is the connection's context, so the connection ends with the page. Both captured
    // pointers are guarded, because the screen and the control can go independently.
    connect(pull, &RefreshControl::refreshRequested, page, [self, weakPull] {
        if (self)
            self->refresh();
        // The listings come back as their own rows; the line does not wait for them.
        if (weakPull)
            weakPull->endRefreshing();
    });
    // The keys that go up a level or refresh reach the page that has the focus first.
    page->installEventFilter(this);
    page->viewport()->installEventFilter(this);
    return page;
}

void BrowseViewController::lPScrollViewUpdateView(LazyPagedScroller *, QWidget *view, int page)
{
    auto *directoryView = qobject_cast<DirectoryView *>(view);
    auto remote = currentRemote();
    if (!directoryView || !remote)
        return;
    // The cast yields null for a page that is not a Directory; updateDetails still runs.
    directoryView->setDirectory(std::dynamic_pointer_cast<Directory>(remote->directoryForPage(page)));
    directoryView->updateDetails();
}

void BrowseViewController::lPScrollViewSwitchedToPage(LazyPagedScroller *scroller, int page)
{
    QSLogDebug("switched to page: %ld", static_cast<long>(page));
    auto *pageView = qobject_cast<DirectoryView *>(scroller->viewForPage(page));
    if (!pageView)
        return;
    // The controller already sits on this page's bar, so it is kept, and an active search there
    // survives the switch.
    if (searchController_ && searchController_->searchBar() && pageView->isAncestorOf(searchController_->searchBar()))
        return;
    configureSearchControllerForDirView(pageView);
}

void BrowseViewController::configureSearchControllerForDirView(DirectoryView *page)
{
    // The old controller is turned off and deleted; the QPointer then reads null until the page's
    // new controller is assigned.
    if (searchController_) {
        searchController_->setActive(false, false);
        delete searchController_.data();
    }
    // The page answers the results itself, from its own rows.
    page->setSearchableWithController(view());
    searchController_ = page->searchController();
    page->setCtSearchDelegate(this);
    // Logs an empty path when the page has no directory.
    QSLogDebug("created sdc: %@", page->directory() ? page->directory()->path() : QString());
}

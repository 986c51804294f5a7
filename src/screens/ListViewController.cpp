/*
 * Runs the start screen's list of computers, a single shared screen. Each time it appears it
 * starts a new service finder, and stops and drops it when it disappears. Found services, saved
 * remotes, local movies and a fixed More section are rebuilt into the table whenever a
 * notification reports a change. A Remote is attached to each service the first time it shows up,
 * and rows hold it only weakly. The one-time set-up offer waits for the list to be at the top of
 * its stack; if it is pushed aside it comes back when the list shows again.
 */
#include "screens/ListViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/CT_CellController.h"
#include "foundation/ClassyTable.h"
#include "foundation/LAContextQS.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSTimerQSBlockTimer.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/UIViewControllerQS.h"
#include "helperlink/BonjourService.h"
#include "helperlink/BonjourServiceFinder.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/QSReachabilityChecker.h"
#include "helperlink/Remote.h"
#include "helperlink/SavedRemotes.h"
#include "library/controller/MovieController.h"
#include "platform/Clock.h"
#include "platform/QsFormat.h"
#include "platform/Scheduler.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/View.h"
#include "screens/SavedViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/HubScreens.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSPopoverOwner.h"
#include "screens/style/GroupCellController.h"
#include "screens/style/GroupStyler.h"
#include "screens/style/UIColorReelcast2Styling.h"
#include "screens/style/UIViewReelcastStyling.h"

#include <QKeyEvent>


// Registered so that a shared Remote can be stored in a service's QVariant user info.
Q_DECLARE_METATYPE(std::shared_ptr<Remote>)

QS_DEFINE_LOGGING(ListViewController, LogLevelDefault)

namespace {
// Holds the single screen; resetForTesting deletes it and clears the pointer, so the next
// sharedInstance call builds a new one.
ListViewController *&instance()
{
    static ListViewController *screen = nullptr;
    return screen;
}

// Each finder made in viewWillAppear is built from this factory, so setBrowserFactory takes effect
// at the next appearance.
BonjourServiceFinder::BrowserFactory &browserFactory()
{
    static BonjourServiceFinder::BrowserFactory factory;
    return factory;
}

std::shared_ptr<Remote> remoteOf(const BonjourService &service)
{
    // Gives an empty pointer when no Remote has been attached to the service yet.
    return service.userInfo().value<std::shared_ptr<Remote>>();
}
} // namespace

// Made on first use and otherwise never deleted.
ListViewController &ListViewController::sharedInstance()
{
    if (!instance())
        instance() = new ListViewController;
    return *instance();
}

void ListViewController::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

void ListViewController::setBrowserFactory(BonjourServiceFinder::BrowserFactory factory)
{
    browserFactory() = std::move(factory);
}

void ListViewController::loadView()
{
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    // The grouped look comes from GroupStyler, so the table's own separators are off.
    table_ = ClassyTable::fillingView(root, TableView::Style::Grouped);
    table_->setBackgroundColor(QColor());
    table_->setSeparatorStyle(TableView::SeparatorStyle::None);
    table_->setStyler(std::make_shared<GroupStyler>());
    table_->setRowHeight(45);
    // Lowered beneath the root's other children.
    table_->lower();
    UIViewReelcastStyling::qsSetBackground(root);
}

void ListViewController::viewDidLoad()
{
    QSRotatingVC::viewDidLoad();
    // The desktop's pull-to-refresh: a drag down past the top, F5 or Ctrl+R.
    view()->installEventFilter(this);
    refreshControl_ = new RefreshControl(table_);
    // Its line reads on the list's dark ground.
    refreshControl_->setTintColor(UIColorReelcast2Styling::greyReelcast());
    QPointer<ListViewController> self(this);
    connect(refreshControl_, &RefreshControl::refreshRequested, this, [self] {
        if (self)
            self->rescan();
    });
    auto changed = [self](const Notification &) {
        if (!self)
            return;
        // The table is rebuilt right away, but the set-up check is queued for the next turn of the
        // event loop.
        self->remoteListChanged();
        // A copy of a file handed in that ends without playing (it failed) no longer holds the
        // set-up offer back; one that plays has shown its player by the next turn.
        QMetaObject::invokeMethod(
            self, [self] {
                if (self)
                    self->offerSetupOnce();
            },
            Qt::QueuedConnection);
    };
    for (const QString &name : {BonjourServiceFinder::ServiceFoundNotification, SavedRemotes::RemoteDeletedNotification,
                                Remote::MoviesChangedNotification, Remote::StatusChangedNotification})
        NSNotificationCenterQS::addObserver(this, name, changed);
    NSNotificationCenterQS::addObserver(this, CentralAccessFactory::WillEnterForegroundNotification,
                                        [self](const Notification &) {
                                            if (self)
                                                self->rescan();
                                        });
    NSNotificationCenterQS::addObserverOwnedBy(this, SavedRemotes::RemoteSavedNotification, [self](const Notification &) {
        if (self)
            self->initialiseTableStructure();
    });
    setTitle(QStringLiteral("Visible Computers"));
    UIViewControllerQS::setBackButtonTitle(this, QStringLiteral("Back"));
    UIViewControllerQS::setImageForLeftButton(this, QStringLiteral("icon-57.png"));
    HubScreens::current().news();
    HubScreens::current().refreshNews(false);
}

void ListViewController::viewWillAppear(bool animated)
{
    QSRotatingVC::viewWillAppear(animated);
    QSAnalytics::trackScreen(QStringLiteral("ListViewController"));
    initialiseTableStructure();
    // A new finder on every appearance: the one from the last visit was dropped in
    // viewDidDisappear.
    serviceFinder_ = std::make_unique<BonjourServiceFinder>(browserFactory());
    serviceFinder_->setResolveServices(true);
    // The service type is wrapped as "_<type>._tcp." and searched in the "local" domain.
    serviceFinder_->searchForServicesOfType(qsFormat("_%@._tcp.", ServiceType), QStringLiteral("local"));
}

void ListViewController::viewDidAppear(bool animated)
{
    QSRotatingVC::viewDidAppear(animated);
    // An offer that stepped aside is shown again directly, without the once-only check, because
    // that check has already been used.
    if (setupWaiting_) {
        setupWaiting_ = false;
        showSetupOffer();
        return;
    }
    offerSetupOnce();
}

void ListViewController::offerSetupOnce()
{
    // A movie the person opened comes first: while a file handed in is still being copied, or a
    // player (or any other screen) is over the list, the offer waits for the list to show again.
    const auto *stack = ancestorScreen<NavigationController>();
    // isAppeared and the top-of-stack test make the offer wait while another screen covers the
    // list; the copy rows keep it waiting while a file handed in is still being copied.
    if (!isAppeared() || (stack && stack->topViewController() != this)
        || !MovieController::sharedInstance().incomingCopyRows().isEmpty())
        return;
    // doOnce passes only the first time across runs, so the offer shows at most once unless it was
    // pushed aside.
    if (NSUserDefaultsQS::doOnce(QStringLiteral("showSetup")))
        showSetupOffer();
}

void ListViewController::showSetupOffer()
{
    setup();
    // Kept so viewDidDisappear can dismiss it if a movie is opened while it is up.
    setupOffer_ = HubScreens::current().setupInstructions();
}

void ListViewController::viewDidDisappear(bool animated)
{
    QSRotatingVC::viewDidDisappear(animated);
    // A movie opened while the set-up offer is up (a file handed over) comes first: the offer steps
    // aside, and comes back when the list shows again.
    if (setupOffer_ && setupOffer_->isAppeared() && setupOffer_->presentingScreen()) {
        setupOffer_->dismissScreen(false);
        setupWaiting_ = true;
    }
    setupOffer_ = nullptr;
    // After this serviceCount is 0 until the next appearance starts a new finder.
    if (serviceFinder_)
        serviceFinder_->stopScanning();
    serviceFinder_.reset();
}

int ListViewController::serviceCount() const
{
    return serviceFinder_ ? int(serviceFinder_->services().size()) : 0;
}

bool ListViewController::scanning() const
{
    // Scanning means wifi is up and nothing has been found yet.
    return QSReachabilityChecker::wifiIsAvailable() && serviceCount() == 0;
}

QString ListViewController::connectivityWarning() const
{
    // The internet check comes first, so losing the whole network gives that message rather than
    // the wifi one; a null string means no warning.
    if (!QSReachabilityChecker::internetIsAvailable())
        return QStringLiteral("Not connected to the network");
    if (!QSReachabilityChecker::wifiIsAvailable())
        return QStringLiteral("Not connected to wifi");
    return {};
}

void ListViewController::showAlertAboutConnectingToComputers()
{
    QPointer<ListViewController> self(this);
    Scheduler::current().schedule(
        1000,
        [self] {
            // Checked again after one second, so the alert appears only if the scan is still empty
            // by then.
            if (!self || self->serviceCount() > 0)
                return;
            QSBlockAlertView::alertWithTitle(
                QStringLiteral("No computers detected"),
                qsFormat("%@\n\n%@",
                         QStringLiteral("Reelcast can't detect the helper app running on any computers in your network."),
                         QStringLiteral("Click on 'How to connect to your computer' to learn more")),
                QStringLiteral("Ok"))
                ->show();
        },
        this);
}

void ListViewController::remoteListChanged()
{
    if (serviceFinder_) {
        for (const auto &service : serviceFinder_->services()) {
            // Services that already carry a Remote keep it, so rows built earlier still point to
            // the same object.
            if (remoteOf(*service))
                continue;
            auto remote = std::make_shared<Remote>();
            remote->setService(service.get());
            service->setUserInfo(QVariant::fromValue(remote));
        }
    }
    initialiseTableStructure();
}

void ListViewController::initialiseTableStructure()
{
    // Forces the view to load, so table_ exists even when a notification arrives before the screen
    // has been shown.
    view();
    QPointer<ListViewController> self(this);
    table_->clearContents();
    auto templateRow = GroupCellController::create();
    templateRow->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    auto row = [&templateRow](const QString &title) {
        auto made = templateRow->copy();
        made->setTitle(title);
        return made;
    };

    table_->addSection(QStringLiteral("Visible Computers"));
    bool listedServices = false;
    const QString warning = connectivityWarning();
    // Only one of three blocks fills the first section: scanning, a connectivity warning, or the
    // services found.
    if (scanning()) {
        auto scanningRow = row(QStringLiteral("Scanning..."));
        scanningRow->setRightImageName(CT_CellController::ActivityImageName);
        scanningRow->setSelectionStyle(TableViewCell::SelectionStyle::None);
        table_->addRow(scanningRow);
    } else if (!warning.isNull()) {
        auto warningRow = row(warning);
        warningRow->setSelectionStyle(TableViewCell::SelectionStyle::None);
        table_->addRow(warningRow);
    } else {
        listedServices = true;
        for (const auto &service : serviceFinder_ ? serviceFinder_->services() : decltype(serviceFinder_->services()){}) {
            // Set for every service listed, so the install row disappears for good once any
            // computer has been seen.
            NSUserDefaultsQS::setBool(true, HaveFoundRemoteKey);
            auto serviceRow = row(service->name());
            serviceRow->setLeftImageName(QStringLiteral("computer.png"));
            // Rows hold only weak pointers, so a tap after the service or remote has gone does
            // nothing.
            std::weak_ptr<Remote> weakRemote = remoteOf(*service);
            serviceRow->setTapBlock([self, weakRemote] {
                if (auto remote = weakRemote.lock(); self && remote)
                    self->selectRemote(remote);
            });
            table_->addRow(serviceRow);
        }
    }
    if (!NSUserDefaultsQS::boolForKey(HaveFoundRemoteKey)) {
        auto installRow = row(QStringLiteral("Please Install Helper..."));
        installRow->setTapBlock([self] {
            if (self)
                self->setup();
        });
        table_->addRow(installRow);
    }
    // With no services, for example when the finder is stopped or scanning, the how-to row is
    // added.
    if (serviceCount() == 0) {
        auto howRow = row(QStringLiteral("How to connect to your computer?"));
        howRow->setLeftImageName(QStringLiteral("724-info.png"));
        howRow->setLeftImageSelectedName(QStringLiteral("724-info-selected.png"));
        howRow->setTapBlock([self] {
            if (self)
                self->help();
        });
        table_->addRow(howRow);
    }

    const QList<std::shared_ptr<Remote>> saved = CentralAccessFactory::sharedFactory().savedRemoteList();
    if (!saved.isEmpty()) {
        table_->addSection(QStringLiteral("Saved Remotes"));
        for (const auto &remote : saved) {
            auto savedRow = row(remote->name());
            savedRow->setLeftImageName(remote->isConnected() ? QStringLiteral("computer.png")
                                                             : QStringLiteral("computer_grey.png"));
            savedRow->setAccessoryType(TableViewCell::AccessoryType::DetailDisclosureButton);
            savedRow->setEditingStyle(TableView::EditingStyle::Delete);
            std::weak_ptr<Remote> weakRemote = remote;
            savedRow->setAccessoryButtonBlock([self, weakRemote] {
                if (auto shown = weakRemote.lock(); self && shown)
                    self->viewSavedRemote(shown);
            });
            savedRow->setDeleteBlock([self, weakRemote] {
                // The remote is deleted from the saved list if it still exists, and the table is
                // rebuilt in either case so the row disappears.
                if (auto gone = weakRemote.lock())
                    CentralAccessFactory::sharedFactory().savedRemotes()->deleteRemote(gone->savedRemote());
                if (self)
                    self->initialiseTableStructure();
            });
            savedRow->setTapBlock([self, weakRemote] {
                if (auto chosen = weakRemote.lock(); self && chosen)
                    self->selectRemote(chosen);
            });
            table_->addRow(savedRow);
            // Every rebuild may ask for a check of each saved remote; scheduleConnectionCheck
            // limits how often.
            scheduleConnectionCheck(remote);
        }
    }

    if (!MovieController::sharedInstance().localMovies().isEmpty()) {
        const QString localTitle = MovieController::titleForLocalMovies();
        table_->addSection(localTitle);
        auto localRow = row(localTitle);
        localRow->setLeftImageName(QStringLiteral("computer.png"));
        localRow->setTapBlock([self] {
            if (self)
                self->selectRemote(CentralAccessFactory::sharedFactory().localRemote());
        });
        table_->addRow(localRow);
    }

    table_->addSection(QStringLiteral("More"));
    auto settingsRow = row(QStringLiteral("Settings"));
    settingsRow->setLeftImageName(QStringLiteral("912-gears.png"));
    settingsRow->setLeftImageSelectedName(QStringLiteral("912-gears-selected.png"));
    settingsRow->setTapBlock([self] {
        if (self)
            self->settings();
    });
    table_->addRow(settingsRow);
    auto streamingRow = row(QStringLiteral("Streaming versus playing directly"));
    streamingRow->setLeftImageName(QStringLiteral("724-info.png"));
    streamingRow->setLeftImageSelectedName(QStringLiteral("724-info-selected.png"));
    streamingRow->setTapBlock([] { HubController::sharedInstance().showStreamingPage(); });
    table_->addRow(streamingRow);
    auto helpRow = row(QStringLiteral("Help"));
    helpRow->setLeftImageName(QStringLiteral("739-question.png"));
    helpRow->setLeftImageSelectedName(QStringLiteral("739-question-selected.png"));
    helpRow->setTapBlock([self] {
        if (self)
            self->help();
    });
    table_->addRow(helpRow);

    table_->reloadData();
    // The spinner stops here only once services are listed; in the scanning and warning cases it
    // is left to rescan's timer.
    if (listedServices)
        refreshControl_->endRefreshing();
}

void ListViewController::scheduleConnectionCheck(const std::shared_ptr<Remote> &remote)
{
    // Rebuilds come with every status change, and every check brings one: without a limit the
    // checks would feed themselves.
    const QString key = remote->savedRemoteId();
    const qint64 now = Clock::current().monotonicMs();
    const auto last = lastConnectionCheckMs_.constFind(key);
    // A check for the same saved id within ConnectionCheckIntervalMs of the last one is skipped;
    // the time is recorded before the check runs.
    if (last != lastConnectionCheckMs_.constEnd() && now - *last < ConnectionCheckIntervalMs)
        return;
    lastConnectionCheckMs_.insert(key, now);
    std::weak_ptr<Remote> weakRemote = remote;
    // The check runs half a second later, and not at all if the remote has gone by then.
    Scheduler::current().schedule(
        500,
        [weakRemote] {
            if (auto checked = weakRemote.lock())
                checked->checkConnection();
        },
        this);
}

void ListViewController::rescan()
{
    if (serviceFinder_)
        serviceFinder_->rescan();
    // Local movies are refreshed along with the network scan.
    MovieController::sharedInstance().updateLocalMoviesForceUpdate(true);
    QPointer<RefreshControl> spinner = refreshControl_;
    // The spinner is stopped after a fixed time whether or not anything was found; the QPointer
    // guards against the control having gone.
    NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(RefreshSpinnerSeconds, [spinner] {
        if (spinner)
            spinner->endRefreshing();
    }, false);
}

bool ListViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // F5 or Ctrl+R on the root view starts a refresh, and the key event is consumed.
        if (key->key() == Qt::Key_F5 || (key->key() == Qt::Key_R && key->modifiers() & Qt::ControlModifier)) {
            // Keys pressed while the table has the focus reach its refresh control directly.
            refreshControl_->trigger();
            return true;
        }
    }
    return QSRotatingVC::eventFilter(watched, event);
}

void ListViewController::selectRemote(const std::shared_ptr<Remote> &remote)
{
    QPointer<ListViewController> self(this);
    auto go = [self, remote] {
        if (!self)
            return;
        QSAnalytics::logEvent(QStringLiteral("selectComputer"),
                              {{QStringLiteral("computer count"), self->serviceCount()}});
        self->remoteSelected(remote);
    };
    // Authentication is asked for only when the preference is set; on failure an alert is shown
    // and the remote is not opened.
    if (!NSUserDefaultsQS::boolForKey(RequireTouchIdAuthKey)) {
        go();
        return;
    }
    LAContextQS::attemptTouchAuthForReason(QStringLiteral("Please authenticate to watch videos"), go, [] {
        QSBlockAlertView::alertWithTitle(QStringLiteral("Touch ID failed"), QStringLiteral("You must unlock to watch videos"),
                                         QStringLiteral("Ok"))
            ->show();
    });
}

void ListViewController::remoteSelected(const std::shared_ptr<Remote> &remote)
{
    // The movie types value is set to 0 before the remote's movies are shown.
    MovieController::sharedInstance().setMovieTypesToShow(0);
    showRemote(remote);
}

void ListViewController::showRemote(const std::shared_ptr<Remote> &remote)
{
    // The current remote is set first, since the movies list is shown for the current remote.
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
    HubController::sharedInstance().showMoviesList();
}

void ListViewController::settings()
{
    HubController::sharedInstance().showSettings();
}

void ListViewController::help()
{
    HubController::sharedInstance().showHelpPage(QStringLiteral("help"));
}

void ListViewController::setup()
{
    HubController::sharedInstance().showSetup();
}

void ListViewController::viewSavedRemote(const std::shared_ptr<Remote> &remote)
{
    SavedViewController &editor = SavedViewController::sharedInstance();
    // The single shared editor is pointed at this remote and then pushed modally on the main
    // navigation stack.
    editor.setRemote(remote);
    HubController::sharedInstance().mainNavController()->pushModalViewController(&editor, true, true);
}

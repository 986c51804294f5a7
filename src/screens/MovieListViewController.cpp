/*
 * Runs the main movie list as a single shared screen: a searchable table rebuilt from
 * MovieController's sectioned movies, with connection rows above for a remote that does not list
 * locally, and a toolbar with an add button beneath. Observers are added when it appears and
 * removed when it disappears. A repeating timer polls the remote; it stops when the screen
 * disappears and while the app is in the background. Editing swaps the title for a Tag/Copy/Delete
 * bar, puts a select-all box on the left and locks the movie list. Leaving this screen goes
 * through the installable Routes, so other screens are reached only through routes that have been
 * installed.
 */
#include "screens/MovieListViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "foundation/CT_Section.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSTimerQSBlockTimer.h"
#include "foundation/QSBlockActionSheet.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSOrderedMutableDictionary.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/controller/MovieController.h"
#include "library/downloads/DownloadManager.h"
#include "library/downloads/DownloadManager2.h"
#include "library/movies/InfoMovie.h"
#include "library/movies/Movie.h"
#include "library/movies/MovieScreens.h"
#include "library/movies/NoMoviesInfoMovie.h"
#include "platform/AppLifecycle.h"
#include "platform/ProcessTeardown.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlEvents.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/KeyboardUse.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
// The drawer root's header needs the types of its stacks and popover.
#include "platform/ui/Popover.h"
#include "platform/ui/SegmentedBar.h"
#include "platform/ui/TableViewCell.h"
// The search controller's header needs the type of its bar.
#include "platform/ui/TableViewSearchBar.h"
#include "platform/ui/TableViewSearchController.h"
#include "platform/ui/Toolbar.h"
#include "screens/style/CheckBoxReelcastStyling.h"
#include "screens/ConstraintTitleView.h"
#include "screens/MovieCellController.h"
#include "screens/MovieListPoll.h"
#include "screens/SetupInstructionsVC.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSPopoverOwner.h"
#include "screens/style/QuellmoorGreyCellStyler.h"
#include "screens/style/ReelcastImages.h"
#include "screens/style/UIColorReelcast2Styling.h"
#include "screens/style/UIViewReelcastStyling.h"

#include <QEvent>

#include <utility>

QS_DEFINE_LOGGING(MovieListViewController, 7)

namespace {
// Bottom geometry in points: the toolbar is 44 high at the foot of the root, the add button's
// centre sits 37 above the bottom, and the caption lies 33 down inside the toolbar, 10 high.
constexpr int toolbarHeight = 44;
constexpr int addButtonAboveBottom = 37;
constexpr int addLabelTop = 33;
constexpr int addLabelHeight = 10;
// One fade length shared by the toolbar, the add button and the actions bar.
constexpr double fadeSeconds = 0.3;
// Public-mode states of a helper (private, or public and authorised) whose movies offer actions.
constexpr int privateMode = 1;
constexpr int publicAuthorised = 3;

// Not left to static destruction: its refresh timer goes before the program ends
// (ProcessTeardown).
MovieListViewController *&instance()
{
    // Created by sharedInstance and deleted only by resetForTesting, which ProcessTeardown also
    // runs.
    static MovieListViewController *shared = nullptr;
    return shared;
}

MovieListViewController::Routes &routes()
{
    // Routes live for the whole program and start empty; each use checks the std::function first,
    // so an empty route makes its button or event do nothing.
    static MovieListViewController::Routes installed;
    return installed;
}

std::shared_ptr<Remote> currentRemote()
{
    return CentralAccessFactory::sharedFactory().currentRemote();
}

bool localOnly(const std::shared_ptr<Remote> &remote)
{
    // A missing remote counts as local-only, so once this is false the remote pointer can be
    // dereferenced.
    return !remote || remote->localListingOnly();
}
} // namespace

MovieListViewController &MovieListViewController::sharedInstance()
{
    if (!instance()) {
        instance() = new MovieListViewController;
        // Teardown is registered with each creation, so after resetForTesting a later
        // sharedInstance registers again.
        ProcessTeardown::add(&MovieListViewController::resetForTesting);
    }
    return *instance();
}

void MovieListViewController::setRoutes(Routes routesToInstall)
{
    // Replaces every route at once; a later installHubRoutes builds on what is installed here.
    routes() = std::move(routesToInstall);
}

void MovieListViewController::installHubRoutes()
{
    // Layers the hub routes over those already installed: connectToComputer shows the remotes
    // list, then runs the callback installed before; dropbox, streamPicker, tags and menuButton
    // are overwritten; login and browser are left as they were.
    Routes &installed = routes();
    const std::function<void()> connectHelp = installed.connectToComputer;
    installed.connectToComputer = [connectHelp] {
        HubController::sharedInstance().showRemotesList();
        if (connectHelp)
            connectHelp();
    };
    installed.dropbox = [] { HubController::sharedInstance().pickDropboxFile(); };
    installed.streamPicker = [] { HubController::sharedInstance().showNetworkStreamPicker(); };
    installed.tags = [](const QList<std::shared_ptr<Movie>> &movies) {
        HubController::sharedInstance().showTagsForMovies(movies);
    };
    installed.menuButton = [](Screen *screen, bool animated) {
        HubController::sharedInstance().showLeftButtonOnViewController(screen, animated);
    };
}

void MovieListViewController::qs_animateToOrientationLandscape(bool landscape)
{
    QSRotatingVC::qs_animateToOrientationLandscape(landscape);
    // A change of orientation redraws the table, rebuilding its rows.
    redrawTable();
}

void MovieListViewController::resetForTesting()
{
    // std::exchange clears the pointer before the delete, so the destructor never runs while
    // instance() still points at the object.
    delete std::exchange(instance(), nullptr);
}

MovieListViewController::MovieListViewController()
    : observers_(std::make_unique<QObject>())
{
}

MovieListViewController::~MovieListViewController()
{
    // The repeating timer is stopped before anything else is torn down.
    stopRefreshTimer();
    // The bar shows one of the two title views at a time; the one set aside has no parent.
    for (QWidget *title : {static_cast<QWidget *>(titleView_), static_cast<QWidget *>(actionsSegment_)}) {
        if (title && !title->parent())
            delete title;
    }
    // Removes the observers in case the screen is destroyed while it is still showing.
    NSNotificationCenterQS::removeObserver(observers_.get());
}

void MovieListViewController::loadView()
{
    // Starts at 320 by 480; the flexible table takes the root's rect and follows later resizes.
    auto *root = new View;
    root->resize(320, 480);
    UIViewReelcastStyling::qsSetBackground(root);
    table_ = ClassyTable::flexibleClassyTable(root->rect(), TableView::Style::Plain, root);
    QuellmoorGreyCellStyler::styleClassyTable(table_);
    table_->setRowHeight(RowHeight);
    // The table builds its search controller on the root and reports search beginning and ending
    // to this screen.
    table_->setSearchableWithController(root);
    table_->setCtSearchDelegate(this);
    table_->setAllowsSelectionDuringEditing(true);
    auto *footer = new View;
    footer->resize(320, 60);
    table_->setTableFooterView(footer);
    // A pull on the table calls pullToRefresh, guarded by the QPointer.
    refreshControl_ = new RefreshControl(table_);
    refreshControl_->setTintColor(UIColorReelcast2Styling::greyReelcast());
    QPointer<MovieListViewController> self(this);
    connect(refreshControl_, &RefreshControl::refreshRequested, this, [self] {
        if (self)
            self->pullToRefresh();
    });

    toolbar_ = new Toolbar(root);
    addLabel_ = new Label(QStringLiteral("Add a movie"), toolbar_);
    addLabel_->setFont(Fonts::systemFont(10));
    addLabel_->setTextColor(UIColorReelcast2Styling::blueReelcast());
    addLabel_->setTextAlignment(Qt::AlignHCenter);
    // The add button belongs to the root, not the toolbar; layoutBottom centres it and raises it
    // above the toolbar.
    addButton_ = new Button(root);
    addButton_->setImage(ReelcastImages::named(QStringLiteral("add-movie.png")), Control::Normal);
    addButton_->setImage(ReelcastImages::named(QStringLiteral("add-movie-selected.png")), Control::Highlighted);
    addButton_->setBorder(0.5, Qt::white);
    addButton_->setCornerRadius(6);
    addButton_->setAccessibleName(QStringLiteral("Add a movie"));
    addButton_->addTarget(this, ControlEvent::TouchUpInside, [this] { browse(); });
    // Resizes of the root reach eventFilter, which lays out the bottom bar again.
    root->installEventFilter(this);

    // Made without a parent: it joins the view tree only while editing, as the navigation item's
    // title view, and the destructor deletes whichever of the two title views is parentless.
    actionsSegment_ = new SegmentedBar;
    actionsSegment_->resize(250, 37);
    actionsSegment_->setBarBackgroundImage(Image::named(QStringLiteral("DoneButton.png")).stretchable(10, 10));
    actionsSegment_->setSeparatorImage(Image::named(QStringLiteral("actionSegmentSeparator.png")));
    actionsSegment_->setTitleColors(UIColorReelcast2Styling::blueReelcast(), Qt::white);
    actionsSegment_->addSegment(QStringLiteral("Tag"), Image::named(QStringLiteral("909-tags-small.png")),
                                Image::named(QStringLiteral("909-tags-small-selected.png")), [this] { tagSelected(); });
    actionsSegment_->addSegment(QStringLiteral("Copy"), Image::named(QStringLiteral("703-download-small.png")),
                                Image::named(QStringLiteral("703-download-small-selected.png")), [this] { copySelected(); });
    actionsSegment_->addSegment(QStringLiteral("Delete"), Image::named(QStringLiteral("711-trash-small.png")),
                                Image::named(QStringLiteral("711-trash-small-selected.png")), [this] { deleteSelected(); });

    // The select-all box shown on the left while editing; each click runs selectAll, which reads
    // the box's state.
    editCheckbox_ = new CheckBox;
    CheckBoxReelcastStyling::styleBlue(*editCheckbox_);
    editCheckboxItem_ = new BarButtonItem(editCheckbox_, this);
    editCheckbox_->addTarget(this, ControlEvent::TouchUpInside, [this] { selectAll(); });

    navigationItem()->setRightBarButtonItem(editButtonItem());
    titleView_ = new ConstraintTitleView;
    titleView_->resize(1024, 44);
    navigationItem()->setTitleView(titleView_);
    setView(root);
    layoutBottom();
    // Calls the base setEditing directly, so none of this class's editing steps (toolbar, table,
    // list lock, title view) run during loading.
    QSRotatingVC::setEditing(false, false);
}

bool MovieListViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the loaded root re-lay the bottom bar; every event still goes on to the base
    // filter.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        layoutBottom();
    return QSRotatingVC::eventFilter(watched, event);
}

void MovieListViewController::layoutBottom()
{
    const QRect bounds = view()->rect();
    // The toolbar is pinned to the bottom edge at full width; a 480-high root puts it at y 436.
    toolbar_->setGeometry(0, bounds.height() - toolbarHeight, bounds.width(), toolbarHeight);
    addLabel_->setGeometry(0, addLabelTop, bounds.width(), addLabelHeight);
    const QSize size = addButton_->intrinsicContentSize();
    // Centred horizontally with its centre 37 above the bottom: a 60-high image on a 480-high root
    // has its top at 413.
    addButton_->setGeometry((bounds.width() - size.width()) / 2,
                            bounds.height() - addButtonAboveBottom - size.height() / 2, size.width(), size.height());
    addButton_->raise();
}

void MovieListViewController::viewWillAppear(bool animated)
{
    QSRotatingVC::viewWillAppear(animated);
    QSAnalytics::trackScreen(QStringLiteral("MovieListViewController"));
    NSNotificationCenterQS::postNotificationName(RestartAutopausedNotification, this);
    // Made before the observers go in: the controller announces its first filter as it is made.
    MovieController::sharedInstance();
    // Added at every appearance and removed in viewWillDisappear, so each showing has one set.
    addObservers();
    // A remote that does not list locally is asked for its list at once, unless a list request is
    // still out.
    if (const std::shared_ptr<Remote> remote = currentRemote(); !localOnly(remote))
        MovieListPoll::updateUnlessInFlight(*remote);
    // Restarting replaces any timer left from before, and the table is redrawn with the current
    // title and rows.
    startRefreshTimer();
    redrawTable();
    // Copies paused for a helper stream go on once the list is back.
    DownloadManager::sharedDM().setPaused(false);
    // Every appearance leaves editing without animation, so the toolbar and title view come back.
    setEditing(false, false);
    // Away, the list heard no drawer close: the drawer rule's button is set from what is open now.
    const auto *drawers = ancestorScreen<DrawerController>();
    const bool drawerOpen = drawers && drawers->openSide() != DrawerController::Side::None;
    navigationItem()->setRightBarButtonItem(drawerOpen ? nullptr : editButtonItem());
    // A screen presented over the list, by it or by a screen holding it, sends it away until it goes.
    for (Screen *holder = this; holder; holder = holder->parentScreen())
        connect(holder, &Screen::presentedScreenChanged, this, &MovieListViewController::presentationsChanged,
                Qt::UniqueConnection);
}

// Runs when this screen or any parent changes what it presents; the screen is covered when any of
// them, from this screen upward, presents a screen now.
void MovieListViewController::presentationsChanged()
{
    bool covered = false;
    for (const Screen *holder = this; holder && !covered; holder = holder->parentScreen())
        covered = holder->presentedScreen() != nullptr;
    if (covered) {
        if (appearance() == Appearance::Appeared || appearance() == Appearance::Appearing) {
            awayForPresentation_ = true;
            // Marks the screen away with an instant disappear transition and records that a
            // presentation caused it, so only this kind of absence is undone below.
            beginAppearanceTransition(false, false);
            endAppearanceTransition();
        }
        return;
    }
    // An uncovered screen that was not sent away here is left alone, for example one that was
    // already off screen when the presentation began.
    if (!awayForPresentation_)
        return;
    awayForPresentation_ = false;
    // Back only where it was left: on top of a stack on screen.
    const auto *stack = ancestorScreen<NavigationController>();
    // The flag is cleared either way; if another screen now tops the stack, or the stack itself is
    // off screen, the list stays away.
    if (!stack || stack->topViewController() != this || !stack->isAppeared())
        return;
    beginAppearanceTransition(true, false);
    endAppearanceTransition();
}

void MovieListViewController::addObservers()
{
    NotificationCenter &centre = NotificationCenter::defaultCenter();
    // Every observer is keyed by one owner object, so a single removeObserver drops them all
    // together.
    QObject *owner = observers_.get();
    // Changes to the movies or their types and a hiding of the drawers all rebuild through
    // redrawTable, which does nothing while editing.
    for (const QString &name : {MovieController::MoviesChangedNotification, MovieController::TypesChangedNotification,
                                HideDrawersNotification})
        centre.addObserver(owner, name, [this](const Notification &) { redrawTable(); });
    centre.addObserver(owner, RemoteAuthChangedNotification, [this](const Notification &) { authChanged(); });
    centre.addObserver(owner, RemoteStatusChangedNotification, [this](const Notification &) { updateStatus(); });
    // Background and foreground reach only a list that is showing, since these observers exist
    // only between appearing and disappearing.
    centre.addObserver(owner, DidEnterBackgroundNotification, [this](const Notification &) { stopRefreshTimer(); });
    centre.addObserver(owner, WillEnterForegroundNotification, [this](const Notification &) { startRefreshTimer(); });
    centre.addObserver(owner, HubController::DrawersChangedNotification, [this](const Notification &n) {
        // Opened means the notification's new side is anything other than None.
        drawersChanged(n.userInfo.value(HubController::ChangeNewKey).toInt() != int(DrawerController::Side::None));
    });
}

void MovieListViewController::viewDidAppear(bool animated)
{
    QSRotatingVC::viewDidAppear(animated);
    // Each appearance polls once more through refresh, which does nothing unless the app is
    // active.
    refresh(false);
}

void MovieListViewController::viewWillDisappear(bool animated)
{
    QSRotatingVC::viewWillDisappear(animated);
    // An open search is closed as the list leaves.
    table_->setSearchActive(false, true);
    stopRefreshTimer();
    // The observers go with the timer; viewWillAppear adds both back.
    NSNotificationCenterQS::removeObserver(observers_.get());
}

void MovieListViewController::startRefreshTimer()
{
    // Any earlier timer is stopped first, so at most one repeating refresh runs.
    stopRefreshTimer();
    QPointer<MovieListViewController> self(this);
    // Repeats every RefreshSeconds as a poll, never forced; the QPointer drops ticks that come
    // after the screen is gone.
    refreshTimer_ = NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(RefreshSeconds, [self] {
        if (self)
            self->refresh(false);
    }, true);
}

void MovieListViewController::stopRefreshTimer()
{
    if (refreshTimer_) {
        refreshTimer_->invalidate();
        refreshTimer_.reset();
    }
}

bool MovieListViewController::refreshTimerRunning() const
{
    // A timer invalidated elsewhere counts as not running.
    return refreshTimer_ && refreshTimer_->isValid();
}

void MovieListViewController::refresh(bool forceUpdate)
{
    // Asked now: the list may have been off screen when the application came back.
    if (AppLifecycle::applicationState() != AppLifecycle::State::Active) {
        QSLogVerbose("in the background: no refresh");
        return;
    }
    const std::shared_ptr<Remote> remote = currentRemote();
    // With a remote that does not list locally, a forced refresh clears and reloads its list and
    // the local movies, while a poll asks only when no list request is out. When local-only, only
    // a forced refresh does anything.
    if (!localOnly(remote)) {
        if (forceUpdate) {
            remote->clearAndUpdateMovieList();
            MovieController::sharedInstance().updateLocalMoviesForceUpdate(true);
        } else {
            // A list still on its way is not replaced by a new request (a replaced request counts
            // as a failed one).
            MovieListPoll::updateUnlessInFlight(*remote);
        }
    } else if (forceUpdate) {
        MovieController::sharedInstance().updateLocalMoviesForceUpdate(true);
        // The local path rebuilds the rows here, right after the update.
        initialiseStructure();
    }
}

void MovieListViewController::pullToRefresh()
{
    // PullToRefreshSeconds later the spinner ends, the rows are rebuilt and the second download
    // manager's downloads are reset, whatever the request's outcome.
    refresh(true);
    QPointer<MovieListViewController> self(this);
    NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(PullToRefreshSeconds, [self] {
        if (!self)
            return;
        self->refreshControl_->endRefreshing();
        self->initialiseStructure();
        if (DownloadManager2 *downloads = DownloadManager2::sharedInstance())
            downloads->resetAllDownloads();
    }, false);
}

void MovieListViewController::redrawTable()
{
    // While editing, the rows and their check boxes stay as they are; an animated end of editing
    // rebuilds in its completion.
    if (!isViewLoaded() || table_->isEditing())
        return;
    // Any pull-to-refresh spinner stops at each redraw.
    refreshControl_->endRefreshing();
    titleView_->titleView()->setText(MovieController::sharedInstance().titleForVisibleMovies());
    const std::shared_ptr<Remote> remote = currentRemote();
    // The subtitle is the remote's name, or empty without a remote.
    titleView_->subtitleView()->setText(remote ? remote->name() : QString());
    initialiseStructure();
}

void MovieListViewController::updateStatus()
{
    initialiseStructure();
}

void MovieListViewController::authChanged()
{
    const std::shared_ptr<Remote> remote = currentRemote();
    // Only a current remote that is not authorised opens the login route, and nothing happens if
    // no login route is installed.
    if (remote && !remote->authed() && routes().login)
        routes().login();
}

void MovieListViewController::initialiseStructure()
{
    if (!isViewLoaded())
        return;
    const std::shared_ptr<Remote> remote = currentRemote();
    // Without a remote the state is 0, which is neither privateMode nor publicAuthorised, so new
    // rows get no detail button.
    const int state = remote ? remote->publicModeState() : 0;
    const bool withActions = state == privateMode || state == publicAuthorised;
    table_->clearContents();
    auto templateRow = MovieCellController::create();
    // The template's accessory sets the rows made here and decides whether rows from the last
    // build still match.
    templateRow->setAccessoryType(withActions ? TableViewCell::AccessoryType::DetailDisclosureButton
                                              : TableViewCell::AccessoryType::None);
    templateRow->setSelectionStyle(TableViewCell::SelectionStyle::Gray);

    if (!localOnly(remote)) {
        // The info section is left out of search results.
        const ClassyTable::Section info = table_->addSection(QString());
        info->setShouldShowInSearch(false);
        // Disconnected: a remote that once connected shows "Connection lost."; one never connected
        // but authorised shows the firewall row, with help on tap; one never connected and not
        // authorised shows no info row.
        if (!remote->isConnected()) {
            auto row = std::static_pointer_cast<MovieCellController>(templateRow->copy());
            auto movie = std::make_shared<InfoMovie>();
            movie->setAlert();
            if (remote->everConnected()) {
                movie->setTitle(QStringLiteral("Connection lost."));
                row->setMovie(movie);
                table_->addRow(row);
            } else if (remote->authed()) {
                movie->setTitle(QStringLiteral("Can't make connection. Firewall problem?."));
                movie->setDetails(QStringLiteral("Tap for help."));
                movie->setDetailsAreImportant(true);
                row->setMovie(movie);
                QPointer<MovieListViewController> self(this);
                row->setTapBlock([self] {
                    if (self)
                        self->firewall();
                });
                table_->addRow(row);
            }
        }
    }

    bool addedMovie = false;
    const QSOrderedMutableDictionary sections = MovieController::sharedInstance().moviesToShowArrangedBySection();
    // Last build's rows keyed by section title and movie address; taking them out of lastRows lets
    // each be reused once, so a movie listed twice in a section gets a new row the second time,
    // and rows not listed again are released when lastRows ends.
    QHash<std::pair<QString, const Movie *>, std::shared_ptr<MovieCellController>> lastRows;
    lastRows.swap(movieRows_);
    movieRows_.reserve(lastRows.size());
    for (const QString &title : sections.allKeys()) {
        table_->addSection(title);
        for (const std::shared_ptr<Movie> &movie : MovieController::moviesInSection(sections, title)) {
            const std::pair<QString, const Movie *> key{title, movie.get()};
            // A row made for this very movie, showing what it shows now, is kept as it is.
            if (const std::shared_ptr<MovieCellController> kept = lastRows.take(key);
                kept && kept->accessoryType() == templateRow->accessoryType() && kept->title() == movie->title()) {
                // Reached only when the old row's accessory and title still match; a renamed movie
                // or a change in public-mode state gets a new row.
                movieRows_.insert(key, kept);
                table_->addRow(kept);
                addedMovie = true;
                continue;
            }
            // A new row: a tap plays the movie and the detail button opens its actions; both hold
            // the screen and the movie or the row weakly.
            auto row = std::static_pointer_cast<MovieCellController>(templateRow->copy());
            row->setMovie(movie);
            QPointer<MovieListViewController> self(this);
            std::weak_ptr<Movie> weakMovie = movie;
            row->setTapBlock([self, weakMovie] {
                if (const std::shared_ptr<Movie> chosen = weakMovie.lock(); self && chosen)
                    self->playMovie(chosen);
            });
            // The block captures its own row weakly, so the row does not keep itself alive.
            row->setAccessoryButtonBlock([self, weakRow = row->weakRef()] {
                if (const std::shared_ptr<CT_CellController> tapped = weakRow.lock(); self && tapped)
                    self->showActionsFromController(tapped);
            });
            movieRows_.insert(key, row);
            table_->addRow(row);
            addedMovie = true;
        }
    }

    // The no-movies row appears only when actions are allowed, the remote is connected and no
    // movie row was added.
    if (withActions && !addedMovie && remote && remote->isConnected()) {
        auto movie = std::make_shared<NoMoviesInfoMovie>();
        movie->setDelegate(this);
        auto row = std::static_pointer_cast<MovieCellController>(templateRow->copy());
        row->setMovie(movie);
        row->setTapBlock([weakMovie = std::weak_ptr<Movie>(movie)] {
            if (const std::shared_ptr<Movie> chosen = weakMovie.lock())
                chosen->playMovie();
        });
        // It gets a section of its own only if the table has none yet.
        if (table_->ct_sections().isEmpty())
            table_->addSection(QString());
        table_->addRow(row);
    }
    table_->reloadData();
}

void MovieListViewController::showToolbar(bool show, bool animated)
{
    // Showing is immediate; hiding is either immediate or a fade to 0 over fadeSeconds that hides
    // the view at the end.
    for (View *bottom : {static_cast<View *>(toolbar_), static_cast<View *>(addButton_)}) {
        if (show) {
            bottom->show();
            bottom->setAlpha(1);
            continue;
        }
        if (!animated) {
            bottom->setAlpha(0);
            bottom->hide();
            continue;
        }
        QPointer<View> target(bottom);
        // The fade holds the view through a QPointer, so a view deleted mid-fade is not touched.
        Animations::animate(bottom, bottom->alpha(), 0.0, fadeSeconds,
                            [target](const QVariant &alpha) {
                                if (target)
                                    target->setAlpha(alpha.toDouble());
                            },
                            [target](bool) {
                                if (target)
                                    target->hide();
                            });
    }
}

void MovieListViewController::setEditing(bool editing, bool animated)
{
    // The base state always changes; without a loaded view, nothing else does.
    QSRotatingVC::setEditing(editing, animated);
    if (!isViewLoaded())
        return;
    showToolbar(!editing, animated);
    // Sets editing on the table itself, always animated whatever animated says; while searching,
    // the results table follows.
    table_->TableView::setEditing(editing, true);
    if (table_->searching())
        table_->currentTable()->setEditing(editing, true);
    // MovieController's list is locked whenever editing or searching is on; searchDidEnd and the
    // next setEditing work the lock out again.
    MovieController::sharedInstance().setMovieListLocked(editing || table_->searching());
    if (editing) {
        // Entering editing clears the select-all box, puts it on the left and makes the actions
        // bar the title, faded in when animated.
        editCheckbox_->setSelected(false);
        navigationItem()->setLeftBarButtonItem(editCheckboxItem_);
        navigationItem()->setTitleView(actionsSegment_);
        actionsSegment_->setAlpha(animated ? 0 : 1);
        if (animated) {
            QPointer<SegmentedBar> bar(actionsSegment_);
            Animations::animate(actionsSegment_, 0.0, 1.0, fadeSeconds, [bar](const QVariant &alpha) {
                if (bar)
                    bar->setAlpha(alpha.toDouble());
            });
        }
        return;
    }
    // Leaving editing: the menu route puts back the left button; the title view returns at once,
    // or after the actions bar fades out, and only the animated path then rebuilds the rows that
    // redrawTable skipped while editing.
    if (routes().menuButton)
        routes().menuButton(this, animated);
    if (!animated) {
        navigationItem()->setTitleView(titleView_);
        return;
    }
    QPointer<MovieListViewController> self(this);
    QPointer<SegmentedBar> bar(actionsSegment_);
    Animations::animate(actionsSegment_, actionsSegment_->alpha(), 0.0, fadeSeconds,
                        [bar](const QVariant &alpha) {
                            if (bar)
                                bar->setAlpha(alpha.toDouble());
                        },
                        [self](bool) {
                            if (!self)
                                return;
                            self->navigationItem()->setTitleView(self->titleView_);
                            self->initialiseStructure();
                        });
}

void MovieListViewController::selectAll()
{
    // Sets every shown movie's selection to the box's state; rows follow through each movie's
    // selection notification.
    const bool selected = editCheckbox_->isSelected();
    const QSOrderedMutableDictionary sections = MovieController::sharedInstance().moviesToShowArrangedBySection();
    for (const QString &title : sections.allKeys()) {
        for (const std::shared_ptr<Movie> &movie : MovieController::moviesInSection(sections, title))
            movie->setSelected(selected);
    }
}

void MovieListViewController::deselectAll()
{
    // Clears the box first, so selectAll then deselects every shown movie.
    editCheckbox_->setSelected(false);
    selectAll();
}

void MovieListViewController::showNoSelectionWarning()
{
    QSBlockAlertView::alertWithTitle(QStringLiteral("Doh!"), QStringLiteral("Please select some movies"),
                                     QStringLiteral("Ok"))
        ->show();
}

void MovieListViewController::tagSelected()
{
    const MovieController::MovieList movies = MovieController::sharedInstance().selectedMoviesIncludingLocal(true);
    if (movies.isEmpty()) {
        showNoSelectionWarning();
        return;
    }
    if (routes().tags)
        routes().tags(movies);
    // Editing ends at once after the tags route runs, without the rebuild that only the animated
    // path does.
    setEditing(false, false);
}

void MovieListViewController::copySelected()
{
    // Copy asks with false, where tag and delete ask with true.
    const MovieController::MovieList movies = MovieController::sharedInstance().selectedMoviesIncludingLocal(false);
    if (movies.isEmpty()) {
        showNoSelectionWarning();
        return;
    }
    // Each chosen movie is passed to downloadMovie, then the selection is cleared; editing stays
    // on.
    for (const std::shared_ptr<Movie> &movie : movies)
        MovieController::sharedInstance().downloadMovie(movie);
    deselectAll();
}

void MovieListViewController::deleteSelected()
{
    const MovieController::MovieList movies = MovieController::sharedInstance().selectedMoviesIncludingLocal(true);
    if (movies.isEmpty()) {
        showNoSelectionWarning();
        return;
    }
    QPointer<MovieListViewController> self(this);
    auto alert = QSBlockAlertView::alertWithTitle(QStringLiteral("Delete movies?"), QString(), QStringLiteral("Cancel"));
    // The closure holds the movie list strongly, so the movies stay alive until the user answers.
    alert->addButtonWithTitle(QStringLiteral("Delete"), [self, movies] {
        if (!self)
            return;
        QSLogInfo("pre delete");
        self->table_->logStructure();
        QSet<Movie *> chosen;
        for (const std::shared_ptr<Movie> &movie : movies)
            chosen.insert(movie.get());
        QList<IndexPath> paths;
        // Rows are matched by movie address among all the table's rows; every path is gathered
        // before anything changes, so one missing row stops the whole delete.
        const QList<std::shared_ptr<CT_CellController>> rows = self->cellControllersWithMoviesInSet(chosen);
        for (const std::shared_ptr<CT_CellController> &row : rows) {
            const IndexPath path = row->indexPath();
            if (!path.isValid()) {
                // Nothing is deleted: the table no longer shows what the user chose.
                QSLogError("no indexPath for %@", row->description());
                self->setEditing(false, true);
                return;
            }
            paths << path;
        }
        // Rows are hidden and the selections cleared before the table removes them, and only then
        // are the movies deleted.
        for (const std::shared_ptr<CT_CellController> &row : rows)
            row->setHidden(true);
        self->deselectAll();
        QSLogInfo("deleting rows at %@", QString::number(paths.size()));
        self->table_->deleteRowsAtIndexPaths(paths, TableView::RowAnimation::Fade);
        for (const std::shared_ptr<Movie> &movie : movies)
            movie->deleteMovie();
    });
    alert->show();
}

QList<std::shared_ptr<CT_CellController>>
MovieListViewController::cellControllersWithMoviesInSet(const QSet<Movie *> &movies) const
{
    // Rows come back in table order; a movie shown in two sections gives two rows.
    QList<std::shared_ptr<CT_CellController>> rows;
    for (const std::shared_ptr<CT_CellController> &row : table_->allCells()) {
        const auto *movieRow = dynamic_cast<const MovieCellController *>(row.get());
        if (movieRow && movieRow->movie() && movies.contains(movieRow->movie().get()))
            rows << row;
    }
    return rows;
}

void MovieListViewController::playMovie(const std::shared_ptr<Movie> &movie)
{
    movie->play();
    SetupInstructionsVC::setHaveSetupSuccesfullyShared();
}

void MovieListViewController::showActionsFromController(const std::shared_ptr<CT_CellController> &row)
{
    // A row still in the table is selected without scrolling and its cell remembered, so
    // drawersChanged can clear the highlight when a drawer closes.
    const IndexPath path = row->indexPath();
    if (path.isValid()) {
        table_->currentTable()->selectRowAtIndexPath(path, true, TableView::ScrollPosition::None);
        highlightedCell_ = table_->currentTable()->cellForRowAtIndexPath(path);
    }
    if (const auto *movieRow = dynamic_cast<const MovieCellController *>(row.get()); movieRow && movieRow->movie())
        movieRow->movie()->showAccessoryViewFromVC(this);
}

void MovieListViewController::drawersChanged(bool opened)
{
    // An opened drawer removes the edit button; a closed one puts it back after the rows are
    // handled.
    if (opened) {
        navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    QSLogInfo("nav drawer closed - updating table");
    if (highlightedCell_) {
        // The table lets go of the row too, or its rebuild would mark the row again; but the row
        // the keyboard is on stays its place while the keyboard moves the focus.
        if (!KeyboardUse::shared().isActive()) {
            if (TableView *table = highlightedCell_->tableView())
                table->deselectRowAtIndexPath(table->indexPathForCell(highlightedCell_), true);
            highlightedCell_->setSelected(false, true);
        }
        highlightedCell_ = nullptr;
        QPointer<MovieListViewController> self(this);
        // With a highlighted row the rebuild waits one second; without one it runs at once.
        NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(1.0, [self] {
            if (self)
                self->initialiseStructure();
        }, false);
    } else {
        initialiseStructure();
    }
    navigationItem()->setRightBarButtonItem(editButtonItem());
}

void MovieListViewController::firewall()
{
    // If there is no current MovieScreens, no help page is shown.
    if (MovieScreens *screens = MovieScreens::current())
        screens->showHelpPage(QStringLiteral("noConnection"), QStringLiteral("htm"), QStringLiteral("Reelcast_Site"));
}

void MovieListViewController::browse()
{
    // Local-only opens the add sheet, a disconnected remote gets an alert, and a connected one
    // uses the browser route if installed.
    const std::shared_ptr<Remote> remote = currentRemote();
    if (localOnly(remote)) {
        localBrowse();
        return;
    }
    if (!remote->isConnected()) {
        QSBlockAlertView::alertWithTitle(QStringLiteral("Connection lost."),
                                         QStringLiteral("You need to connect to the remote to add a movie."),
                                         QStringLiteral("Ok"))
            ->show();
        return;
    }
    if (routes().browser)
        routes().browser();
}

void MovieListViewController::localBrowse()
{
    // Each button reads routes() when tapped, so a route installed after the sheet opens is the
    // one used.
    auto sheet = QSBlockActionSheet::sheetWithTitle(QStringLiteral("Add a movie"), QStringLiteral("Cancel"));
    sheet->addButtonWithTitle(QStringLiteral("Connect to your computer"),
                              [] {
                                  if (routes().connectToComputer)
                                      routes().connectToComputer();
                              });
    sheet->addButtonWithTitle(QStringLiteral("Open from Dropbox"), [] {
        if (routes().dropbox)
            routes().dropbox();
    });
    sheet->addButtonWithTitle(QStringLiteral("Open internet stream"), [] {
        if (routes().streamPicker)
            routes().streamPicker();
    });
    sheet->showInView(view());
}

void MovieListViewController::switchToMainListInEditingMode()
{
    // Sets the types to show to 0 and rebuilds before editing starts, with animation.
    MovieController::sharedInstance().setMovieTypesToShow(0);
    initialiseStructure();
    setEditing(true, true);
}

void MovieListViewController::searchWillBegin(TableViewSearchController *controller)
{
    // The results show the rows as the list does: with their check boxes while editing, where a
    // click checks the box it shows.
    TableView *results = controller->searchResultsTableView();
    results->setAllowsSelectionDuringEditing(true);
    // The results take the list's editing state at once when the search begins.
    results->setEditing(table_->isEditing(), false);
    // Locked for the whole search; searchDidEnd keeps the lock only while editing.
    MovieController::sharedInstance().setMovieListLocked(true);
}

void MovieListViewController::searchDidEnd(TableViewSearchController *)
{
    // Editing keeps the list still until it ends, so the choices made while searching stay.
    MovieController::sharedInstance().setMovieListLocked(table_->isEditing());
    // Redraws once the search ends; while editing, redrawTable leaves the rows as they are.
    redrawTable();
}

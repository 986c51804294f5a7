/*
 * Builds and drives the settings screen, a single table that updateTable tears down and rebuilds.
 * A rebuild happens each time the screen appears, when the debugging flag flips, when statistics
 * are switched on or off, and when the fingerprint reader comes or goes while the screen is up. A
 * rebuild makes a template cell, copies it into each row through small helpers in the anonymous
 * namespace, and wires each tappable row to a member action. It does so through a closure that
 * holds the screen, and where needed the row, only weakly. Actions push a shared screen onto this
 * screen's stack, push one modally on the main stack, or change a stored setting and redraw their
 * own row. A count of taps on the Build row, reset on every appearance, switches the Debugging
 * section.
 */
#include "screens/SettingsViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/CT_CellController.h"
#include "foundation/CT_Section.h"
#include "foundation/LAContextQS.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/ProgressHUDQS.h"
#include "foundation/QSBlockActionSheet.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/UIDeviceQS.h"
#include "foundation/UIViewControllerMailCategory.h"
#include "foundation/UIViewControllerQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/controller/MovieController.h"
#include "library/controller/MovieTransfer.h"
#include "library/movies/LocalFolderMovie.h"
#include "library/movies/Movie.h"
#include "library/movies/PathMovie.h"
#include "platform/QsFormat.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"
#include "screens/AdminViewController.h"
#include "screens/AnalyticsOptOutController.h"
#include "screens/DebugViewController.h"
#include "screens/LoggingViewController.h"
#include "screens/QSCrashReportUI.h"
#include "screens/SavedViewController.h"
#include "screens/WebViewController.h"
#include "screens/player/GesturesViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/style/QuellmoorGreyCellStyler.h"
#include "screens/style/ReelcastCellController.h"
#include "screens/style/UIColorReelcast2Styling.h"
#include "screens/style/UIViewReelcastStyling.h"


QS_DEFINE_LOGGING(SettingsViewController, LogLevelDefault)

namespace {
// Holds the one screen; a reference is returned so that sharedInstance can fill the slot and
// resetForTesting can clear it.
SettingsViewController *&instance()
{
    static SettingsViewController *screen = nullptr;
    return screen;
}

// Shortcut to the shell's shared hub, through which several rows leave this screen.
HubController &hub()
{
    return HubController::sharedInstance();
}

// When this program was built, as the "Build" row shows it.
const QString BuildDate = QStringLiteral(__DATE__);
const QString BuildTime = QStringLiteral(__TIME__);
const QString CompanyLine = QStringLiteral("Quellmoor Software Ltd, registered in England and Wales");
// First line of the feedback mail body.
const QString FeedbackGreeting = QStringLiteral("Hi Quellmoor,");
// Binary megabyte: the Info section divides the summed byte count by it with integer division, so
// 3,670,016 bytes shows as 3 MB.
constexpr quint64 bytesPerMegabyte = 1024 * 1024;
} // namespace

// Created on first use; the object then lives until resetForTesting deletes it.
SettingsViewController &SettingsViewController::sharedInstance()
{
    if (!instance())
        instance() = new SettingsViewController;
    return *instance();
}

// Deletes the screen and clears the slot, so the next sharedInstance call builds a fresh one that
// registers its observers again.
void SettingsViewController::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

SettingsViewController::SettingsViewController()
{
    // Both observers capture a guarded pointer, so a notification delivered after the screen is
    // gone does nothing.
    QPointer<SettingsViewController> self(this);
    // Switching statistics on or off rebuilds even while the screen is hidden, so the Anonymous
    // Statistics row is current when next shown.
    NSNotificationCenterQS::addObserverOwnedBy(this, QLatin1String(QSAnalytics::DisabledKey), [self](const Notification &) {
        if (self)
            self->updateTable();
    });
    // The Touch ID row comes and goes with the fingerprint reader.
    NSNotificationCenterQS::addObserverOwnedBy(this, LAContextQS::AvailabilityChangedNotification,
                                               [self](const Notification &) {
                                                   // Only a visible screen rebuilds here; a hidden one
                                                   // catches up in viewWillAppear, which always
                                                   // rebuilds.
                                                   if (self && self->isAppeared())
                                                       self->updateTable();
                                               });
}

void SettingsViewController::loadView()
{
    // Creates the root view and a plain-style table filling it. table_ exists only after this
    // runs, which is why updateTable forces the view to load first.
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    UIViewReelcastStyling::qsSetBackground(root);
    table_ = ClassyTable::fillingView(root, TableView::Style::Plain);
    QuellmoorGreyCellStyler::styleClassyTable(table_);
}

void SettingsViewController::viewDidLoad()
{
    QSRotatingVC::viewDidLoad();
    setTitle(tr("Settings"));
}

void SettingsViewController::viewWillAppear(bool animated)
{
    QSRotatingVC::viewWillAppear(animated);
    QSAnalytics::trackScreen(ScreenName);
    // Starts the Build-row tap count afresh, so the taps that toggle debugging must all fall
    // within one visit.
    shakeCount_ = 0;
    updateTable();
    // A reader plugged in since is found, and its row added, while the screen is up.
    LAContextQS::lookForReader();
}

// ---- the table

void SettingsViewController::updateTable()
{
    // Forces loadView if it has not run, so table_ exists when an observer asks for a rebuild
    // before the screen was ever shown.
    view();
    // Read before anything else: a rebuild follows every change of it.
    const bool debugging = NSUserDefaultsQS::boolForKey(DebuggingKey);
    // Every row is dropped and added again in section order: Admin (only in some public modes),
    // Help, Communication, Settings, Info, and Debugging when the flag is on.
    table_->clearContents();
    // Each rebuild gets a fresh template; every row is a copy of it, and it is released once the
    // sections are built.
    template_ = ReelcastCellController::create();
    addHelpSections();
    addSettingsSection();
    addInfoSection();
    if (debugging)
        addDebuggingSection();
    template_.reset();
    table_->reloadData();
}

namespace {
using Row = std::shared_ptr<CT_CellController>;

// Copies the template and sets the title, adding a disclosure arrow or a tap block only when
// asked. The row is returned so callers can add a subtitle, checkbox or styling after it is
// already in the table.
Row addRow(ClassyTable *table, const Row &templateRow, const QString &title, bool disclosure,
           std::function<void()> tap = {})
{
    Row row = templateRow->copy();
    row->setTitle(title);
    if (disclosure)
        row->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    if (tap)
        row->setTapBlock(std::move(tap));
    table->addRow(row);
    return row;
}

// A row that only tells something: nothing happens and nothing lights up when it is tapped.
Row addInfoRow(ClassyTable *table, const Row &templateRow, const QString &title, const QString &subtitle)
{
    Row row = addRow(table, templateRow, title, false);
    row->setSubtitle(subtitle);
    row->setSelectionStyle(TableViewCell::SelectionStyle::None);
    return row;
}

// The closure a row runs: the screen's action, while the screen exists.
std::function<void()> action(SettingsViewController *screen, void (SettingsViewController::*method)())
{
    // Only a guarded pointer is captured, so a row that outlives the screen runs nothing when
    // tapped.
    QPointer<SettingsViewController> self(screen);
    return [self, method] {
        if (self)
            (self.data()->*method)();
    };
}

// The same for actions that are given their row.
std::function<void()> rowAction(SettingsViewController *screen, const Row &row,
                                void (SettingsViewController::*method)(const Row &))
{
    QPointer<SettingsViewController> self(screen);
    // The closure is stored in the very row it names, so the row is held weakly: a strong copy
    // would have the row keep itself alive.
    std::weak_ptr<CT_CellController> weakRow = row->weakRef();
    return [self, weakRow, method] {
        // Runs only while both the screen and the row exist; the locked pointer keeps the row
        // alive for the call.
        if (const Row shown = weakRow.lock(); self && shown)
            (self.data()->*method)(shown);
    };
}
} // namespace

void SettingsViewController::addHelpSections()
{
    const auto remote = CentralAccessFactory::sharedFactory().currentRemote();
    // With no current remote the state counts as 0, so the Admin section shows only when a
    // connected remote reports state 2 or 3.
    const int publicMode = remote ? remote->publicModeState() : 0;
    if (publicMode == 2 || publicMode == 3) {
        table_->addSection(tr("Admin"));
        addRow(table_, template_, tr("Administrator Login"), true, action(this, &SettingsViewController::admin));
    }

    table_->addSection(tr("Help"));
    addRow(table_, template_, tr("Setup Instructions"), true, action(this, &SettingsViewController::setup));
    addRow(table_, template_, tr("Opening files from Dropbox"), true, action(this, &SettingsViewController::fileSharing))
        ->setSubtitle(tr("(And other applications)"));
    addRow(table_, template_, tr("Help..."), true, action(this, &SettingsViewController::help));

    table_->addSection(tr("Communication"));
    addRow(table_, template_, tr("Email me with feedback..."), true, action(this, &SettingsViewController::feedback));
    addRow(table_, template_, tr("Follow us on Facebook"), true, action(this, &SettingsViewController::facebook));
    addRow(table_, template_, tr("View forum"), true, action(this, &SettingsViewController::forum));
    addRow(table_, template_, tr("Newsletter"), true, action(this, &SettingsViewController::newsletter));
}

void SettingsViewController::addSettingsSection()
{
    table_->addSection(tr("Settings"));
    addRow(table_, template_, tr("Add computer manually"), true, action(this, &SettingsViewController::manual));
    if (UIDeviceQS::isIOS7Plus()) {
        QPointer<SettingsViewController> self(this);
        // Pops whatever the main stack shows on top first, then asks the hub for the file picker.
        addRow(table_, template_, tr("Open from Dropbox"), false, [self] {
            if (!self)
                return;
            if (QSNavigationController *main = hub().mainNavController())
                main->popViewController(true);
            hub().pickDropboxFile();
        });
    }
    addRow(table_, template_, tr("Open internet stream"), false, [] { hub().showNetworkStreamPicker(); })
        ->setSubtitle(tr("Play a stream from an internet address"));
    // Shown only when MovieTransfer allows it; the tap hands all the work to its shared instance.
    if (MovieTransfer::shouldShowTransferOptionInFreeVersion()) {
        addRow(table_, template_, tr("Transfer movies to the paid version"), false,
               [] { MovieTransfer::sharedInstance().sendMovies(); })
            ->setSubtitle(tr("Transfer your movies and play them without adverts"));
    }
    addRow(table_, template_, tr("Gestures"), true, action(this, &SettingsViewController::gestures));

    Row tvOut = addRow(table_, template_, tr("Enable TV Out"), false);
    tvOut->setSubtitle(tr("Connect to your TV with an Apple cable"));
    // Tied to the local settings store, while the recents and passwords rows below are tied to the
    // synced store.
    tvOut->setCheckboxFromPref(EnableTvOutKey);
    addRow(table_, template_, tr("Show extra section for recent movies"), false)
        ->setCloudCheckboxFromPref(MovieController::ShowRecentsKey);
    Row passwords = addRow(table_, template_, tr("Save passwords"), false);
    passwords->setCloudCheckboxFromPref(CentralAccessFactory::SavePasswordsKey);
    // Taps go to savePasswordsTapped, which asks before turning saving off.
    passwords->setTapBlock(rowAction(this, passwords, &SettingsViewController::savePasswordsTapped));
    // Present only while the device reports Touch ID; the availability observer rebuilds so the
    // row appears or disappears.
    if (LAContextQS::supportsTouchId()) {
        Row lock = addRow(table_, template_, tr("Lock app with Touch ID"), false);
        lock->setCheckboxFromPref(TouchIdKey);
        // The setting flips only after a successful fingerprint check.
        lock->setTapBlock(rowAction(this, lock, &SettingsViewController::touchIdLockTapped));
    }
    Row statistics =
        addRow(table_, template_, tr("Anonymous Statistics"), true, action(this, &SettingsViewController::anonymousStatistics));
    // The detail text is worked out each time the cell is styled, from the current opt-out value,
    // so it reads Enabled or Disabled without the row being remade.
    statistics->setStylingBlock([](TableViewCell *cell, CT_CellController *) {
        const bool disabled = NSUserDefaultsQS::boolForKey(QLatin1String(QSAnalytics::DisabledKey));
        cell->detailTextLabel()->setText(disabled ? tr("Disabled") : tr("Enabled"));
    });
}

void SettingsViewController::addInfoSection()
{
    table_->addSection(tr("Info"));
    // Only local movies that are PathMovie instances add to the total. The row is left out when
    // there are no local movies at all, but shows 0 MB when none of them is a path movie.
    const MovieController::MovieList local = MovieController::sharedInstance().localMovies();
    if (!local.isEmpty()) {
        quint64 bytes = 0;
        for (const std::shared_ptr<Movie> &movie : local) {
            if (auto *path = qobject_cast<PathMovie *>(movie.get()))
                bytes += path->size();
        }
        addInfoRow(table_, template_, tr("Movie size on device"), qsFormat("%llu MB", bytes / bytesPerMegabyte));
    }
    addRow(table_, template_, tr("More Quellmoor Applications"), true, action(this, &SettingsViewController::otherApps));
    addRow(table_, template_, QStringLiteral("About Quellmoor Software"), true, action(this, &SettingsViewController::about))
        ->setSubtitle(CompanyLine);
    addRow(table_, template_, tr("Credits"), true, action(this, &SettingsViewController::credits));
    addInfoRow(table_, template_, tr("WiFi IP Address"), UIDeviceQS::wifiIPDescription());
    addInfoRow(table_, template_, tr("Version"), UIDeviceQS::appVersion());
    // Taps here count toward the debugging toggle in buildTapped; the subtitle shows when the
    // program was compiled.
    addRow(table_, template_, QStringLiteral("Build"), false, action(this, &SettingsViewController::buildTapped))
        ->setSubtitle(qsFormat("%@  %@", BuildDate, BuildTime));
}

void SettingsViewController::addDebuggingSection()
{
    // Added last, so buildTapped finds its bottom row by taking the final section.
    table_->addSection(QStringLiteral("Debugging"));
    addRow(table_, template_, tr("View logs"), true, action(this, &SettingsViewController::viewLogs));
    addRow(table_, template_, tr("Set crash info"), true, action(this, &SettingsViewController::crashInfo));
    addRow(table_, template_, QStringLiteral("Server connection test"), true,
           action(this, &SettingsViewController::testConnection));
    addRow(table_, template_, QStringLiteral("Ignore saved movie position"), false)
        ->setCheckboxFromPref(Movie::IgnoreSavedPositionKey);
    // The rows below depend on the OS version, so this section's length varies from device to
    // device.
    if (UIDeviceQS::isIOS7Plus()) {
        addRow(table_, template_, QStringLiteral("Use iOS6 movie download system"), false)
            ->setCheckboxFromPref(QStringLiteral("QSForceOldMovieDownloadSystem"));
    }
    if (UIDeviceQS::isIOS8Plus()) {
        Row vlc = addRow(table_, template_, QStringLiteral("Force copied movies to play with VLC"), false);
        vlc->setSubtitle(QStringLiteral("The other player can hang on copied movies"));
        vlc->setCheckboxFromPref(LocalFolderMovie::ForceVlcKey);
        Row fromFile = addRow(table_, template_, QStringLiteral("Use iOS7 mode for local movies"), false);
        fromFile->setSubtitle(QStringLiteral("This only applies when not playing with VLC"));
        fromFile->setCheckboxFromPref(LocalFolderMovie::PlayFromFileKey);
    }
    addRow(table_, template_, QStringLiteral("Clear iCloud settings"), false,
           action(this, &SettingsViewController::clearCloudSettings));
}

// ---- where rows lead

QSNavigationController *SettingsViewController::stack() const
{
    if (auto *own = ancestorScreen<QSNavigationController>())
        return own;
    return hub().mainNavController();
}

void SettingsViewController::push(Screen *screen)
{
    // Does nothing when neither an own stack nor a main stack exists.
    if (QSNavigationController *nav = stack())
        nav->pushViewController(screen, true, 1);
}

// Always uses the main stack's modal push, whatever stack this screen is in, and does nothing
// without a main stack.
void SettingsViewController::presentInOwnStack(Screen *screen)
{
    if (QSNavigationController *main = hub().mainNavController())
        main->pushModalViewController(screen, true, true);
}

// Loads the path into the one shared web screen, then pushes it. The forum, newsletter, other apps
// and about rows all come through here.
void SettingsViewController::showSitePage(const QString &path)
{
    WebViewController &page = WebViewController::sharedInstance();
    page.showSitePage(path);
    push(&page);
}

void SettingsViewController::admin()
{
    push(&AdminViewController::sharedInstance());
}

void SettingsViewController::setup()
{
    hub().showSetup();
}

void SettingsViewController::fileSharing()
{
    hub().showSharingPage();
}

void SettingsViewController::help()
{
    WebViewController &page = WebViewController::sharedInstance();
    page.showHelpPage(QStringLiteral("help"));
    push(&page);
}

void SettingsViewController::feedback()
{
    const auto remote = CentralAccessFactory::sharedFactory().currentRemote();
    // With no remote connected, the helper details last stored by the factory go into the mail
    // instead.
    const QVariantMap info = remote ? remote->helperInfo() : CentralAccessFactory::sharedFactory().storedHelperInfo();
    // Six newlines after the greeting leave room for the user to write above the app and helper
    // details.
    const QString body = FeedbackGreeting + QString(6, QLatin1Char('\n')) + UIDeviceQS::appInfo(info);
    UIViewControllerMailCategory::sendEmailTo(DebugViewController::feedbackAddress(), QStringLiteral("Feedback on Reelcast"),
                                              body, false);
}

void SettingsViewController::facebook()
{
    WebViewController &page = WebViewController::sharedInstance();
    page.loadFromResource(QStringLiteral("facebook"), QStringLiteral("htm"), QStringLiteral("Reelcast_Site"));
    push(&page);
}

void SettingsViewController::forum()
{
    showSitePage(QStringLiteral("forum"));
}

void SettingsViewController::newsletter()
{
    showSitePage(QStringLiteral("updates#news"));
}

void SettingsViewController::manual()
{
    // The shared editor is cleared of any remote and told to start in editing mode before it is
    // shown.
    SavedViewController &editor = SavedViewController::sharedInstance();
    editor.setRemote(nullptr);
    editor.setStartEditing(true);
    presentInOwnStack(&editor);
}

void SettingsViewController::gestures()
{
    presentInOwnStack(GesturesViewController::sharedInstance());
}

void SettingsViewController::savePasswordsTapped(const std::shared_ptr<CT_CellController> &row)
{
    // Turning saving on is immediate; turning it off deletes stored passwords, so it goes through
    // a confirmation sheet instead.
    if (!QSCloudDefaults::boolForKey(CentralAccessFactory::SavePasswordsKey)) {
        QSCloudDefaults::setBool(true, CentralAccessFactory::SavePasswordsKey);
        row->redrawWithRowAnimation(TableView::RowAnimation::Automatic);
        return;
    }
    auto sheet = QSBlockActionSheet::sheetWithTitle(tr("This will delete all stored passwords. Are you sure?"),
                                                    tr("Cancel"));
    QPointer<SettingsViewController> self(this);
    // Weak references again: the sheet's button may fire after the screen or the row has gone.
    std::weak_ptr<CT_CellController> weakRow = row->weakRef();
    sheet->addButtonWithTitle(tr("Delete them all!"), [self, weakRow] {
        if (const auto shown = weakRow.lock(); self && shown)
            self->stopSavingPasswords(shown);
    });
    sheet->showInView(view());
}

void SettingsViewController::stopSavingPasswords(const std::shared_ptr<CT_CellController> &row)
{
    // The setting is cleared and the row redrawn before the stored passwords are wiped.
    QSCloudDefaults::setBool(false, CentralAccessFactory::SavePasswordsKey);
    row->redrawWithRowAnimation(TableView::RowAnimation::Automatic);
    CentralAccessFactory::sharedFactory().wipePasswords();
}

void SettingsViewController::touchIdLockTapped(const std::shared_ptr<CT_CellController> &row)
{
    // Only the row is captured, and weakly; the setting still changes if the row has gone by the
    // time authentication answers.
    std::weak_ptr<CT_CellController> weakRow = row->weakRef();
    // On failure the setting is left as it was and an alert is shown.
    LAContextQS::attemptTouchAuthForReason(
        tr("Please confirm your ID"),
        [weakRow] {
            // Flips whatever value is stored when authentication succeeds, not a value read at tap
            // time.
            NSUserDefaultsQS::toggleBoolForKey(TouchIdKey);
            if (const auto shown = weakRow.lock())
                shown->redrawWithRowAnimation(TableView::RowAnimation::Automatic);
        },
        [] { QSBlockAlertView::alertWithTitle(tr("Touch ID failed"), QString(), tr("Ok"))->show(); });
}

void SettingsViewController::anonymousStatistics()
{
    presentInOwnStack(&AnalyticsOptOutController::sharedInstance());
}

void SettingsViewController::otherApps()
{
    showSitePage(QStringLiteral("iAbout.php?source=Reelcast"));
}

void SettingsViewController::about()
{
    showSitePage(QStringLiteral("about"));
}

void SettingsViewController::credits()
{
    WebViewController &page = WebViewController::sharedInstance();
    page.showHelpPage(QStringLiteral("credit"));
    push(&page);
}

void SettingsViewController::buildTapped()
{
    // Taps one to four only count; the fifth flips the flag. Example: the count is 4, a tap makes
    // it 5, which is not below 5, so the toggle runs.
    if (++shakeCount_ < tapsToToggleDebugging)
        return;
    // Returns the new value, which both the alert and the scroll below use.
    const bool debugging = NSUserDefaultsQS::toggleBoolForKey(DebuggingKey);
    QSBlockAlertView::alertWithTitle(QStringLiteral("Debugging"),
                                     qsFormat("Is now %@", debugging ? QStringLiteral("On") : QStringLiteral("Off")),
                                     QStringLiteral("Ok"))
        ->show();
    // The count restarts, so another five taps are needed to switch back.
    shakeCount_ = 0;
    // The rebuild adds or removes the Debugging section.
    updateTable();
    if (debugging) {
        // Debugging is the last section, so this scrolls to its last row to show what just
        // appeared; switching off scrolls nothing.
        const int last = table_->numberOfSections() - 1;
        table_->scrollToRowAtIndexPath(IndexPath(last, table_->numberOfRowsInSection(last) - 1),
                                       TableView::ScrollPosition::Bottom, true);
    }
}

void SettingsViewController::viewLogs()
{
    LoggingViewController &logging = LoggingViewController::sharedInstance();
    const auto remote = CentralAccessFactory::sharedFactory().currentRemote();
    // Without a remote the log screen gets an empty map, not the stored helper details that
    // feedback falls back on.
    logging.setAdditionalHelperInfo(remote ? remote->helperInfo() : QVariantMap());
    push(&logging);
}

void SettingsViewController::crashInfo()
{
    presentInOwnStack(&QSCrashReportUI::sharedInstance());
}

void SettingsViewController::testConnection()
{
    push(&DebugViewController::sharedInstance());
}

void SettingsViewController::clearCloudSettings()
{
    QPointer<SettingsViewController> self(this);
    auto sheet = QSBlockActionSheet::sheetWithTitle(
        QStringLiteral("This will delete every setting stored in iCloud. Are you sure?"), QStringLiteral("Cancel"));
    sheet->addButtonWithTitle(QStringLiteral("Delete iCloud settings"), [self] {
        if (!self)
            return;
        // Settings are reset at once, but no rebuild follows, so rows here keep their old values
        // until the table is rebuilt, as the toast says.
        QSCloudDefaults::resetAllValues();
        ProgressHUD *toast = ProgressHUDQS::showToastInView(self->view(), Image::named(QStringLiteral("912-gears")),
                                                            QStringLiteral("Deleting..."),
                                                            QStringLiteral("Please exit the settings page to update the display"));
        // The toast may not be created; its label is recoloured only when it was.
        if (toast)
            toast->label()->setTextColor(UIColorReelcast2Styling::blueReelcast());
    });
    sheet->showInView(view());
}

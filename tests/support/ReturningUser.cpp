/*
 * Sets up and drives a returning user of the real application running in the test process.
 * prepare() puts the data under a temporary root and makes a ten-second clip both in the documents
 * folder and in the helper's folder. It then starts the password-protected sample helper and saves
 * it by its loopback address. The open methods click from the computers list through the injected
 * Hands and wait with QTRY checks until the target screen is on top. backToTheComputers clears
 * whatever is in front of that list between steps, and the helper is stopped when the object goes.
 */
#include "support/ReturningUser.h"

#include "fixtures/MediaMaker.h"
#include "fixtures/SampleHelper.h"
#include "foundation/NSUserDefaultsQS.h"
#include "helperlink/BonjourService.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "platform/Paths.h"
#include "platform/ui/ActionSheetView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "screens/ListViewController.h"
#include "screens/MovieListViewController.h"
#include "screens/SettingsViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "support/FakeNetService.h"
#include "support/MainRoad.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

// Labels the test clicks or waits for; MovieFile and HelperFile are also the names of the clip
// files written.
const QString ReturningUser::ThisComputer = QStringLiteral("Movies on this computer");
const QString ReturningUser::MovieFile = QStringLiteral("Quay clip.mp4");
const QString ReturningUser::ComputerName = QStringLiteral("Den");
const QString ReturningUser::Password = QStringLiteral("harbour");
const QString ReturningUser::HelperFile = QStringLiteral("Harbour.mkv");

ReturningUser::ReturningUser(Hands hands)
    : hands_(std::move(hands))
{
}

ReturningUser::~ReturningUser()
{
    // Null when prepare() never reached the helper, as after an earlier failed check.
    if (helper_)
        helper_->stop();
}

void ReturningUser::prepare()
{
    root_ = std::make_unique<TempDataRoot>();
    // QVERIFY returns from prepare() on failure, so the later steps are skipped and the test
    // fails.
    QVERIFY(QDir().mkpath(Paths::documentsDir()));
    MediaMaker::ClipOptions clip;
    clip.seconds = 10;
    QString error;
    QVERIFY2(MediaMaker::makeClip(QDir(Paths::documentsDir()).filePath(MovieFile), clip, &error), qPrintable(error));
    QVERIFY(helperRoot_.isValid());
    QVERIFY2(MediaMaker::makeClip(helperRoot_.filePath(HelperFile), clip, &error), qPrintable(error));
    SampleHelper::Options options;
    options.password = Password;
    options.rootFolder = helperRoot_.path();
    options.jobsFolder = helperRoot_.filePath(QStringLiteral("jobs"));
    helper_ = std::make_unique<SampleHelper>(options);
    QVERIFY(helper_->start());
    MainRoad::saveHelperByAddress(QStringLiteral("127.0.0.1:%1").arg(helper_->port()), ComputerName);
    NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    Animations::setEnabled(false);
}

void ReturningUser::usePublicHelper()
{
    publicService_ = std::make_unique<BonjourService>(
        std::make_shared<FakeNetService>(QVariantMap{{QStringLiteral("publicMode"), QByteArray("1")}}));
    auto remote = std::make_shared<Remote>();
    remote->setName(QStringLiteral("Public"));
    remote->setService(publicService_.get());
    remote->updatePublicModeState(false);
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
}

void ReturningUser::openThisComputersMovies(int timeoutMs)
{
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(ThisComputer)), timeoutMs);
    QVERIFY(hands_.click(UserDriver::cell(ThisComputer)));
    // Waits both for the clip's row to be on top and for the movie list to have appeared; the
    // shown texts become the failure message.
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(MovieFile)) && MovieListViewController::sharedInstance().isAppeared(),
                              qPrintable(UserDriver::shownTexts()), timeoutMs);
}

void ReturningUser::openHelpersMovies(int timeoutMs)
{
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(ComputerName)), timeoutMs);
    QVERIFY(hands_.click(UserDriver::cell(ComputerName)));
    // The first time the helper refuses the list and the login screen comes, its field ready.
    if (!loggedIn_) {
        QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::passwordField(), qPrintable(UserDriver::shownTexts()), timeoutMs);
        // typeLine types into whatever has the focus, so the password field must hold it first.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == static_cast<QWidget *>(MainRoad::passwordField()->lineEdit()), timeoutMs);
        QVERIFY(hands_.typeLine(Password));
        // Set once the password is typed, so later calls expect the movie list straight away.
        loggedIn_ = true;
    }
    // A lambda, so the button is looked up afresh at each retry rather than held from before it
    // existed.
    const auto add = [] { return UserDriver::button(QStringLiteral("Add a movie")); };
    QTRY_VERIFY2_WITH_TIMEOUT(!MainRoad::passwordField() && UserDriver::onTop(add()) && UserDriver::hasAppeared(add()),
                              qPrintable(UserDriver::shownTexts()), timeoutMs);
}

void ReturningUser::openSettings(int timeoutMs)
{
    const auto settings = [] { return UserDriver::cell(QStringLiteral("Settings")); };
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(settings()), timeoutMs);
    QVERIFY(hands_.click(settings()));
    QTRY_VERIFY_WITH_TIMEOUT(SettingsViewController::sharedInstance().isAppeared(), timeoutMs);
}

void ReturningUser::backToTheComputers(int timeoutMs)
{
    HubController &hub = HubController::sharedInstance();
    QSNavigationController *main = hub.mainNavController();
    // Sheets are dismissed first, without animation, so none stays over the list.
    for (ActionSheetView *sheet : ActionSheetView::visibleSheets())
        sheet->dismiss(false);
    // Three passes, because dismissing one presented screen may leave another still presented, up
    // to three deep.
    for (int i = 0; i < 3; ++i) {
        for (Screen *screen : {main->topViewController(), static_cast<Screen *>(main), static_cast<Screen *>(hub.drawerController())}) {
            if (screen && screen->presentedScreen())
                screen->dismissScreen(false);
        }
    }
    // Leaves the shared movie list out of editing mode, a state it would otherwise keep across
    // visits.
    MovieListViewController::sharedInstance().setEditing(false, false);
    hub.hideDrawersAndPopovers();
    QTRY_COMPARE_WITH_TIMEOUT(hub.drawerController()->openSide(), DrawerController::Side::None, timeoutMs);
    hub.showRemotesList();
    // Done only when the stack is back to its root, nothing is presented over it, and no
    // transition is running.
    QTRY_COMPARE_WITH_TIMEOUT(main->viewControllers().size(), 1, timeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!main->topViewController()->presentedScreen(), timeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(ListViewController::sharedInstance().isAppeared() && !main->isTransitioning(), timeoutMs);
}

QStringList ReturningUser::ringsShown(QWidget *window)
{
    QStringList marked;
    for (FocusRing *ring : window->findChildren<FocusRing *>())
        if (ring->isVisible())
            marked << UserDriver::describe(ring->parentWidget());
    return marked;
}

TableViewCell *ReturningUser::selectedCell(TableView *table)
{
    // Null for a null table; otherwise whatever cellForRowAtIndexPath answers for the selected
    // row.
    return table ? table->cellForRowAtIndexPath(table->indexPathForSelectedRow()) : nullptr;
}

/*
 * Drives the real application for the settings-screen tests: setUp starts it against a fresh
 * keyring session and a temporary data root with animations off, then waits for the computers list
 * to show its Settings row. openSettings and leaveSettings move in and out with clicks a person
 * could make, while frontScreen, dismissPresented and the press helpers read or close what is
 * shown over the stacks. reset puts the shared singletons (hub, current remote, defaults, local
 * movies) back between tests so each starts from the computers list. Failures go through QtTest
 * macros, which return from the helper that failed.
 */
#include "support/app/SettingsScreenTest.h"

#include "app/ReelcastApplication.h"
#include "foundation/ClassyTable.h"
#include "foundation/CT_Section.h"
#include "foundation/NSUserDefaultsQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/controller/MovieController.h"
#include "platform/Paths.h"
#include "platform/ui/ActionSheetView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarItemButton.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableViewCell.h"
#include "screens/SettingsViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/FakeNetService.h"
#include "support/KeyringSession.h"
#include "support/MovieSideHubScreens.h"
#include "support/ScreenshotWriter.h"
#include "support/UserDriver.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {
// A presented navigation stack is read as its top screen; any other screen is answered as it is.
Screen *unwrapped(Screen *screen)
{
    if (auto *stack = qobject_cast<NavigationController *>(screen))
        return stack->topViewController();
    return screen;
}
} // namespace

void SettingsScreenTest::setUp()
{
    // The keyring and data root are made before the application is constructed, so it starts with
    // them in place.
    keyring_ = KeyringSession::prepare();
    root_ = std::make_unique<TempDataRoot>();
    // A returning user: the set-up help was offered on an earlier start.
    NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    // Turned off before launch, so transitions end at once and the QTRY waits need not outlast
    // them.
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(application_->window());
    application_->window()->resize(ScreenshotWriter::Phone);
    QVERIFY(QTest::qWaitForWindowExposed(application_->window()));
    // Waits until the computers list holds a cell titled Settings, the row openSettings clicks.
    QTRY_VERIFY(UserDriver::cell(QStringLiteral("Settings")));
}

void SettingsScreenTest::tearDown()
{
    // The application goes first, before the service its current remote may point at and the data
    // root it uses.
    application_.reset();
    service_.reset();
    root_.reset();
}

void SettingsScreenTest::reset()
{
    // Done before leaving, since an alert or presented screen could still cover the list.
    dismissPresented();
    HubController::sharedInstance().showRemotesList();
    QTRY_COMPARE(main()->viewControllers().size(), 1);
    // The current remote holds a raw pointer to service_, so it is dropped from the factory before
    // service_ is freed.
    CentralAccessFactory::sharedFactory().setCurrentRemote(nullptr);
    service_.reset();
    NSUserDefaultsQS::removeObjectForKey(SettingsViewController::DebuggingKey);
    removeLocalMovies();
    // A test may have resized the window, so the phone size is set again.
    application_->window()->resize(ScreenshotWriter::Phone);
}

SettingsViewController &SettingsScreenTest::settings() const
{
    return SettingsViewController::sharedInstance();
}

ClassyTable *SettingsScreenTest::table() const
{
    return settings().table();
}

QSNavigationController *SettingsScreenTest::main() const
{
    return HubController::sharedInstance().mainNavController();
}

TableViewCell *SettingsScreenTest::cell(const QString &row) const
{
    return TableReading::cellTitled(table(), row);
}


void SettingsScreenTest::openSettings()
{
    // The row must exist and be uncovered, or the click would land on whatever lies over it.
    QTRY_VERIFY(UserDriver::cell(QStringLiteral("Settings")) && UserDriver::onTop(UserDriver::cell(QStringLiteral("Settings"))));
    TableViewCell *row = UserDriver::cell(QStringLiteral("Settings"));
    QVERIFY(UserDriver::click(row));
    QTRY_VERIFY(settings().isAppeared());
    QCOMPARE(main()->topViewController(), &settings());
    QCOMPARE(settings().title(), QStringLiteral("Settings"));
}

void SettingsScreenTest::leaveSettings()
{
    auto *back = qobject_cast<BarItemButton *>(main()->navigationBar()->leftWidget());
    QVERIFY(back);
    // The back button's title is the bar's back title after "‹ ": a back title X reads "‹ X".
    QCOMPARE(back->item()->title(), QStringLiteral("‹ ") + main()->navigationBar()->backTitle());
    // Until a screen presented over it has gone.
    QTRY_VERIFY(UserDriver::onTop(back));
    QVERIFY(UserDriver::click(back));
    QTRY_VERIFY(!settings().isAppeared());
}

bool SettingsScreenTest::tap(const QString &row)
{
    return TableReading::tapRow(table(), row);
}

QStringList SettingsScreenTest::sectionTitles() const
{
    QStringList titles;
    for (int s = 0; s < table()->numberOfSections(); ++s)
        titles << table()->sectionAtIndex(s, false)->title();
    return titles;
}

Screen *SettingsScreenTest::frontScreen() const
{
    // The drawer's presented screen wins; then one presented over the top screen, then over the
    // main stack itself.
    if (Screen *over = HubController::sharedInstance().drawerController()->presentedScreen())
        return unwrapped(over);
    Screen *top = main()->topViewController();
    for (Screen *presenter : {top, static_cast<Screen *>(main())}) {
        if (presenter && presenter->presentedScreen())
            return unwrapped(presenter->presentedScreen());
    }
    return top;
}

void SettingsScreenTest::dismissPresented()
{
    // Alerts and sheets go first, then each of drawer, top screen and main stack that presents
    // something dismisses it, in that order.
    for (AlertView *alert : AlertView::visibleAlerts())
        alert->dismiss(false);
    for (ActionSheetView *sheet : ActionSheetView::visibleSheets())
        sheet->dismiss(false);
    Screen *top = main()->topViewController();
    for (Screen *presenter :
         {static_cast<Screen *>(HubController::sharedInstance().drawerController()), top, static_cast<Screen *>(main())}) {
        if (presenter && presenter->presentedScreen())
            presenter->dismissScreen(false);
    }
    // Lets the dismissals take effect before the caller goes on.
    QCoreApplication::processEvents();
}

void SettingsScreenTest::makeRemote(const QString &publicMode)
{
    QVariantMap txt;
    // A null publicMode leaves the record without the key; an empty but non-null one still adds it
    // with empty bytes.
    if (!publicMode.isNull())
        txt.insert(QStringLiteral("publicMode"), publicMode.toUtf8());
    service_ = std::make_unique<BonjourService>(std::make_shared<FakeNetService>(txt));
    auto remote = std::make_shared<Remote>();
    remote->setName(QStringLiteral("Den"));
    remote->setService(service_.get());
    remote->updatePublicModeState(false);
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
}

void SettingsScreenTest::writeLocalMovies(const QList<qint64> &sizes)
{
    // The documents folder may not exist yet under the temporary root.
    QDir().mkpath(Paths::documentsDir());
    for (int i = 0; i < sizes.size(); ++i) {
        // Files are named "movie 0.mp4", "movie 1.mp4", and so on; resize gives each its size
        // without writing content, so sizes {1000, 2000} make two files of 1000 and 2000 bytes.
        QFile file(QDir(Paths::documentsDir()).filePath(QStringLiteral("movie %1.mp4").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(sizes.at(i)));
    }
    MovieController &controller = MovieController::sharedInstance();
    // A forced rescan; the count then must equal the number of sizes, which holds only when no
    // other movies were left, as reset ensures.
    controller.updateLocalMoviesForceUpdate(true);
    controller.waitForRescans();
    QTRY_COMPARE(int(controller.localMovies().size()), int(sizes.size()));
}

void SettingsScreenTest::removeLocalMovies()
{
    QDir folder(Paths::documentsDir());
    const QStringList movies = folder.entryList({QStringLiteral("*.mp4")}, QDir::Files);
    // Nothing to remove means no rescan is needed.
    if (movies.isEmpty())
        return;
    for (const QString &name : movies)
        folder.remove(name);
    MovieController &controller = MovieController::sharedInstance();
    controller.updateLocalMoviesForceUpdate(true);
    controller.waitForRescans();
    QTRY_VERIFY(controller.localMovies().isEmpty());
}

void SettingsScreenTest::pressAlertButton(const QString &title, const QString &button)
{
    // Exactly one alert must show, with this title; a missing button fails with every button title
    // joined by '|'.
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    AlertView *alert = AlertView::visibleAlerts().constFirst();
    QCOMPARE(alert->title(), title);
    const int index = int(alert->buttonTitles().indexOf(button));
    QVERIFY2(index >= 0, qPrintable(alert->buttonTitles().join(QLatin1Char('|'))));
    // The alert button gets a synthetic click straight to the widget, unlike the sheet button
    // below.
    QTest::mouseClick(alert->button(index), Qt::LeftButton);
    QTRY_VERIFY(AlertView::visibleAlerts().isEmpty());
}

void SettingsScreenTest::pressSheetButton(const QString &title, const QString &button)
{
    QTRY_COMPARE(ActionSheetView::visibleSheets().size(), 1);
    ActionSheetView *sheet = ActionSheetView::visibleSheets().constFirst();
    QCOMPARE(sheet->title(), title);
    const int index = int(sheet->buttonTitles().indexOf(button));
    QVERIFY2(index >= 0, qPrintable(sheet->buttonTitles().join(QLatin1Char('|'))));
    // As a person presses it: shown, and not covered.
    QVERIFY2(UserDriver::click(sheet->button(index)), qPrintable(button));
    // Waits until the sheet has gone, so the next step does not meet it.
    QTRY_VERIFY(ActionSheetView::visibleSheets().isEmpty());
}

// The movie list in the real application, started in this process as the program starts it and used
// with the mouse and keys: its edit button is there whenever it is on screen with no drawer open
// (after a screen reached from the navigator, after the player started from a movie's actions,
// after logging in to a helper), and it asks the helper nothing while the login screen is up over
// it, asking again every 2 s once it is back. A search keeps its rows across the navigator, a drag
// down from below the rows pulls, and a click on a converting job plays while new lists land; the
// row the keyboard is on, in the list and in a search's results, stays while new lists land, and
// closing a row's actions lets go of the row.
#include "app/ReelcastApplication.h"
#include "fixtures/MediaMaker.h"
#include "fixtures/SampleHelper.h"
#include "foundation/ClassyTable.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "platform/Paths.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarItemButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewCellAccessory.h"
#include "platform/ui/TableViewSearchBar.h"
#include "player/VideoPictureWidget.h"
#include "screens/LoginViewController.h"
#include "screens/MovieListPoll.h"
#include "screens/MovieListViewController.h"
#include "screens/SettingsViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationScreens.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/LogCapture.h"
#include "support/MainRoad.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <memory>

namespace {
const QString ThisComputer = QStringLiteral("Movies on this computer");
const QString MovieFile = QStringLiteral("Harbour clip.mp4");
const QString ComputerName = QStringLiteral("Attic");
const QString Password = QStringLiteral("attic-key");
constexpr int ScreenTimeoutMs = 30000;

void addWindowSizes()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}
} // namespace

class TestMovieListInApplication : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void editButtonIsBackAfterAScreenOfTheNavigator_data();
    void editButtonIsBackAfterAScreenOfTheNavigator();
    void editButtonIsBackAfterThePlayerStartedFromTheActions_data();
    void editButtonIsBackAfterThePlayerStartedFromTheActions();
    void helperIsNotAskedWhileTheLoginIsUp_data();
    void helperIsNotAskedWhileTheLoginIsUp();
    void searchKeepsItsRowsAcrossTheNavigator_data();
    void searchKeepsItsRowsAcrossTheNavigator();
    void pullingFromBelowTheRowsRefreshes_data();
    void pullingFromBelowTheRowsRefreshes();
    void aClickOnAConvertingJobPlaysWhileListsLand_data();
    void aClickOnAConvertingJobPlaysWhileListsLand();
    void theKeyboardsRowStaysWhileListsLand_data();
    void theKeyboardsRowStaysWhileListsLand();
    void closingTheActionsKeepsTheKeyboardsRow_data();
    void closingTheActionsKeepsTheKeyboardsRow();

private:
    QWidget *window() const { return application_->window(); }
    HubController &hub() const { return HubController::sharedInstance(); }
    QSNavigationController *main() const { return hub().mainNavController(); }
    MovieListViewController &list() const { return MovieListViewController::sharedInstance(); }
    void resize();
    void openLocalMovies();
    // The list's edit button in the bar, shown and reachable; null otherwise.
    BarItemButton *editButton() const;
    // The main stack's bar button on the left (the menu button, or the back button).
    void clickLeftBarButton();
    // The helper's movie list, logged in with its password.
    void openHelperMovies();
    int movieListRequests() const { return helper_->requestCount(QStringLiteral("movies")); }
    // Until no movie list is on its way from the helper.
    bool settled() const;
    // Tab until table has the keys.
    void tabTo(TableView *table);

    std::unique_ptr<TempDataRoot> root_;
    QTemporaryDir helperRoot_;
    std::unique_ptr<SampleHelper> helper_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestMovieListInApplication::initTestCase()
{
    root_ = std::make_unique<TempDataRoot>();
    QVERIFY(QDir().mkpath(Paths::documentsDir()));
    MediaMaker::ClipOptions clip;
    clip.seconds = 20;
    QString error;
    QVERIFY2(MediaMaker::makeClip(QDir(Paths::documentsDir()).filePath(MovieFile), clip, &error), qPrintable(error));
    QVERIFY(helperRoot_.isValid());
    SampleHelper::Options options;
    options.password = Password;
    options.rootFolder = helperRoot_.path();
    options.jobsFolder = helperRoot_.filePath(QStringLiteral("jobs"));
    helper_ = std::make_unique<SampleHelper>(options);
    QVERIFY(helper_->start());
    MainRoad::saveHelperByAddress(QStringLiteral("127.0.0.1:%1").arg(helper_->port()), ComputerName);
    // A returning user: the set-up help was offered on an earlier start.
    NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(window());
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void TestMovieListInApplication::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    if (helper_)
        helper_->stop();
    helper_.reset();
    root_.reset();
}

void TestMovieListInApplication::init()
{
    resize();
}

void TestMovieListInApplication::cleanup()
{
    if (Screen *presented = main()->topViewController() ? main()->topViewController()->presentedScreen() : nullptr)
        presented->dismissScreen(false);
    hub().hideDrawersAndPopovers();
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
    hub().showRemotesList();
    QTRY_COMPARE_WITH_TIMEOUT(main()->viewControllers().size(), 1, ScreenTimeoutMs);
    QTRY_VERIFY(!list().isAppeared());
}

void TestMovieListInApplication::resize()
{
    QFETCH(QSize, size);
    window()->resize(size);
    QTRY_COMPARE(window()->size(), size);
}

void TestMovieListInApplication::openLocalMovies()
{
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(ThisComputer) && UserDriver::onTop(UserDriver::cell(ThisComputer)),
                             ScreenTimeoutMs);
    QVERIFY(UserDriver::click(UserDriver::cell(ThisComputer)));
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(MovieFile) && UserDriver::onTop(UserDriver::cell(MovieFile)),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QTRY_VERIFY(list().isAppeared());
}

void TestMovieListInApplication::openHelperMovies()
{
    helper_->setPassword(Password);
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(ComputerName) && UserDriver::onTop(UserDriver::cell(ComputerName)),
                             ScreenTimeoutMs);
    QVERIFY(UserDriver::click(UserDriver::cell(ComputerName)));
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::passwordField() || (list().isAppeared() && settled()),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    if (MainRoad::passwordField()) {
        QVERIFY(UserDriver::click(MainRoad::passwordField()));
        UserDriver::key(Qt::Key_A, Qt::ControlModifier);
        UserDriver::type(Password, true);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(!MainRoad::passwordField() && list().isAppeared() && settled(),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
}

BarItemButton *TestMovieListInApplication::editButton() const
{
    auto *button = qobject_cast<BarItemButton *>(main()->navigationBar()->rightWidget());
    if (!button || button->item() != list().editButtonItem() || !button->isVisible() || !UserDriver::onTop(button))
        return nullptr;
    return button;
}

void TestMovieListInApplication::clickLeftBarButton()
{
    QWidget *left = main()->navigationBar()->leftWidget();
    QVERIFY(left);
    QTRY_VERIFY(UserDriver::onTop(left));
    QVERIFY(UserDriver::click(left));
}

bool TestMovieListInApplication::settled() const
{
    const std::shared_ptr<Remote> remote = CentralAccessFactory::sharedFactory().currentRemote();
    return remote && !MovieListPoll::requestInFlight(*remote);
}

// The navigator opened from the list takes the edit button away while it is open; a screen chosen
// there and left with its back button brings the list back with its button.
void TestMovieListInApplication::editButtonIsBackAfterAScreenOfTheNavigator_data()
{
    addWindowSizes();
}

void TestMovieListInApplication::editButtonIsBackAfterAScreenOfTheNavigator()
{
    openLocalMovies();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(editButton());
    QCOMPARE(editButton()->item()->title(), QStringLiteral("Edit"));
    clickLeftBarButton();
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(hub().drawerController()->openSide(), DrawerController::Side::Left);
    QTRY_VERIFY(!editButton());
    QTRY_VERIFY(UserDriver::cell(QStringLiteral("Settings")) && UserDriver::onTop(UserDriver::cell(QStringLiteral("Settings"))));
    QVERIFY(UserDriver::click(UserDriver::cell(QStringLiteral("Settings"))));
    QTRY_VERIFY(SettingsViewController::sharedInstance().isAppeared());
    QTRY_COMPARE(hub().drawerController()->openSide(), DrawerController::Side::None);
    clickLeftBarButton(); // back
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(list().isAppeared());
    QTRY_VERIFY2(editButton(), qPrintable(UserDriver::describe(main()->navigationBar()->rightWidget())));
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(window(), QStringLiteral("App-MovieListAfterSettings")));
    // The button still works: editing starts, and Done ends it.
    QVERIFY(UserDriver::click(editButton()));
    QTRY_VERIFY(list().isEditing());
    QTRY_VERIFY(editButton());
    QCOMPARE(editButton()->item()->title(), QStringLiteral("Done"));
    QVERIFY(UserDriver::click(editButton()));
    QTRY_VERIFY(!list().isEditing());
}

// A movie of this computer opens its actions in the right drawer (the edit button goes meanwhile);
// played from there and left with Escape, the list is back with its button.
void TestMovieListInApplication::editButtonIsBackAfterThePlayerStartedFromTheActions_data()
{
    addWindowSizes();
}

void TestMovieListInApplication::editButtonIsBackAfterThePlayerStartedFromTheActions()
{
    openLocalMovies();
    if (QTest::currentTestFailed())
        return;
    TableViewCell *row = UserDriver::cell(MovieFile);
    QTRY_COMPARE(row->accessoryType(), TableViewCell::AccessoryType::DetailDisclosureButton);
    TableViewCellAccessory *actions = row->findChild<TableViewCellAccessory *>();
    QVERIFY(actions && actions->isVisible());
    QVERIFY(UserDriver::click(actions));
    QTRY_COMPARE(hub().drawerController()->openSide(), DrawerController::Side::Right);
    QTRY_VERIFY(!editButton());
    const QString play = QStringLiteral("Play movie");
    QTRY_VERIFY(UserDriver::cell(play) && UserDriver::onTop(UserDriver::cell(play)));
    QVERIFY(UserDriver::click(UserDriver::cell(play)));
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::playingPicture(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QTRY_COMPARE(hub().drawerController()->openSide(), DrawerController::Side::None);
    UserDriver::key(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(list().isAppeared(), ScreenTimeoutMs);
    QTRY_VERIFY2(editButton(), qPrintable(UserDriver::describe(main()->navigationBar()->rightWidget())));
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(window(), QStringLiteral("App-MovieListAfterPlayer")));
}

// A wrong password leaves the login screen up over the list: meanwhile the list asks the helper for
// nothing (no refusals every 2 s, no second login screen asked for). Logged in, the list is back
// with its edit button and asks every 2 s again.
void TestMovieListInApplication::helperIsNotAskedWhileTheLoginIsUp_data()
{
    addWindowSizes();
}

void TestMovieListInApplication::helperIsNotAskedWhileTheLoginIsUp()
{
    FakeClock clock(QDateTime::currentDateTimeUtc());
    FakeScheduler scheduler(clock);
    LogCapture log;
    // A password of its own for each run: the one stored by an earlier run is refused.
    const QString password = Password + QLatin1Char('-') + QLatin1String(QTest::currentDataTag());
    helper_->setPassword(password);
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(ComputerName) && UserDriver::onTop(UserDriver::cell(ComputerName)),
                             ScreenTimeoutMs);
    QVERIFY(UserDriver::click(UserDriver::cell(ComputerName)));
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::passwordField(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(UserDriver::click(MainRoad::passwordField()));
    UserDriver::type(QStringLiteral("not the key"), true);
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::label(QStringLiteral("Incorrect password, please try again")),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), ScreenTimeoutMs);
    const int asked = movieListRequests();
    for (int tick = 0; tick < 5; ++tick) {
        scheduler.advance(qint64(MovieListViewController::RefreshSeconds * 1000));
        QCoreApplication::processEvents();
        QVERIFY2(settled(), "the list asked for the movies while the login screen was up");
    }
    QCOMPARE(movieListRequests(), asked);
    QVERIFY(MainRoad::passwordField());
    QVERIFY2(!log.contains(QStringLiteral("already presented")), qPrintable(log.errors().join(QLatin1Char('\n'))));
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(window(), QStringLiteral("App-LoginOverMovieList")));

    // The right one: the login screen goes, and the list is back as it was left.
    QVERIFY(UserDriver::click(MainRoad::passwordField()));
    UserDriver::key(Qt::Key_A, Qt::ControlModifier);
    UserDriver::type(password, true);
    QTRY_VERIFY2_WITH_TIMEOUT(!MainRoad::passwordField() && list().isAppeared(), qPrintable(UserDriver::shownTexts()),
                              ScreenTimeoutMs);
    QTRY_VERIFY2(editButton(), qPrintable(UserDriver::describe(main()->navigationBar()->rightWidget())));
    QTRY_VERIFY_WITH_TIMEOUT(settled(), ScreenTimeoutMs);
    const int before = movieListRequests();
    scheduler.advance(qint64(MovieListViewController::RefreshSeconds * 1000));
    QTRY_VERIFY_WITH_TIMEOUT(movieListRequests() > before, ScreenTimeoutMs);
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(window(), QStringLiteral("App-MovieListAfterLogin")));
    // Back to the computers list before the fake time goes: the list's timer goes with it.
    hub().showRemotesList();
    QTRY_VERIFY(!list().isAppeared());
}

// A search begun (its Cancel shown) outlives a visit to the navigator: closed with Escape, the
// drawer leaves the list showing its movies under their heading, and Cancel keeps them.
void TestMovieListInApplication::searchKeepsItsRowsAcrossTheNavigator_data()
{
    addWindowSizes();
}

void TestMovieListInApplication::searchKeepsItsRowsAcrossTheNavigator()
{
    openLocalMovies();
    if (QTest::currentTestFailed())
        return;
    TableViewSearchBar *bar = list().table()->searchBar();
    QVERIFY(UserDriver::click(bar->textField()));
    QTRY_VERIFY(bar->cancelButton()->isVisible());
    clickLeftBarButton(); // the menu button
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(hub().drawerController()->openSide(), DrawerController::Side::Left);
    UserDriver::key(Qt::Key_Escape);
    QTRY_COMPARE(hub().drawerController()->openSide(), DrawerController::Side::None);
    QTRY_VERIFY2(UserDriver::cell(MovieFile) && UserDriver::onTop(UserDriver::cell(MovieFile)),
                 qPrintable(UserDriver::shownTexts()));
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(window(), QStringLiteral("App-MovieListSearchAfterNavigator")));
    QVERIFY(UserDriver::click(bar->cancelButton()));
    QTRY_VERIFY(!list().table()->searching());
    QTRY_VERIFY(UserDriver::cell(MovieFile) && UserDriver::onTop(UserDriver::cell(MovieFile)));
}

// A drag down that starts in the empty room below the rows, drifting a little sideways as a hand
// does, pulls the list as one on a row does: letting go past the line asks for a refresh, and the
// list stays where it is (no drawer comes out). A drag sideways from there still opens the drawer.
void TestMovieListInApplication::pullingFromBelowTheRowsRefreshes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("helper");
    for (const auto &[tag, size] : {std::pair{"phone", ScreenshotWriter::Phone}, std::pair{"tablet", ScreenshotWriter::Tablet}}) {
        QTest::addRow("%s-this-computer", tag) << size << false;
        QTest::addRow("%s-helper", tag) << size << true;
    }
}

void TestMovieListInApplication::pullingFromBelowTheRowsRefreshes()
{
    QFETCH(bool, helper);
    if (helper)
        openHelperMovies();
    else
        openLocalMovies();
    if (QTest::currentTestFailed())
        return;
    QWidget *viewport = list().table()->viewport();
    TableViewCell *lastRow = nullptr;
    for (TableViewCell *cell : list().table()->visibleCells())
        if (!lastRow || cell->y() > lastRow->y())
            lastRow = cell;
    QVERIFY(lastRow);
    const QPoint start(viewport->width() / 2, lastRow->geometry().bottom() + 100);
    QVERIFY(start.y() + 2 * RefreshControl::threshold < viewport->height());
    QCOMPARE(viewport->childAt(start), nullptr);
    QSignalSpy asked(list().refreshControl(), &RefreshControl::refreshRequested);
    const QPoint listAt = list().table()->mapTo(window(), QPoint(0, 0));
    // The pointer as the window system gives it, on a path fixed in the window whatever moves
    // under it.
    QWindow *handle = window()->windowHandle();
    const QPoint from = viewport->mapTo(window(), start);
    const int distance = 2 * RefreshControl::threshold;
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    for (int d = 10; d <= distance; d += 10)
        QTest::mouseMove(handle, from + QPoint(d / 4, d));
    QTRY_VERIFY2(UserDriver::text(QStringLiteral("Release to refresh")), qPrintable(UserDriver::shownTexts()));
    QCOMPARE(list().table()->mapTo(window(), QPoint(0, 0)), listAt);
    // At the size of the run: the drag goes on.
    QVERIFY(!ScreenshotWriter::write(window(), QStringLiteral("App-MovieListPulledFromBelow"), window()->size(),
                                     QLatin1String(QTest::currentDataTag()))
                 .isEmpty());
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(distance / 4, distance));
    QCOMPARE(asked.count(), 1);
    QCOMPARE(hub().drawerController()->openSide(), DrawerController::Side::None);
    QTRY_VERIFY_WITH_TIMEOUT(!list().refreshControl()->isRefreshing(), ScreenTimeoutMs);

    // Sideways is the drawer's.
    const int across = viewport->width() / 2;
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    for (int d = 10; d <= across; d += 10)
        QTest::mouseMove(handle, from + QPoint(d, d / 8));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(across, across / 8));
    QTRY_COMPARE(hub().drawerController()->openSide(), DrawerController::Side::Left);
    QCOMPARE(asked.count(), 1);
}

// While the helper converts, each new list it gives rebuilds the movie list. A click on a job
// converted far enough plays it, also when a new list lands between the press and the release.
void TestMovieListInApplication::aClickOnAConvertingJobPlaysWhileListsLand_data()
{
    addWindowSizes();
}

void TestMovieListInApplication::aClickOnAConvertingJobPlaysWhileListsLand()
{
    const QString tag = QLatin1String(QTest::currentDataTag());
    const QString folder = QStringLiteral("quayrun-") + tag;
    const QString title = QStringLiteral("Quay run ") + tag;
    QString error;
    QVERIFY2(MediaMaker::makeHls(QDir(helper_->jobsFolder()).filePath(folder), QStringLiteral("stream"), 20, 160, 90, &error),
             qPrintable(error));
    const auto entry = [](const QString &name, const QString &jobTitle, const QString &status, int percent) {
        const QJsonObject params{{QStringLiteral("name"), jobTitle},
                                 {QStringLiteral("file"), QStringLiteral("/m/%1.mkv").arg(jobTitle)},
                                 {QStringLiteral("serverid"), QStringLiteral("id-") + name},
                                 {QStringLiteral("seglen"), QStringLiteral("10")}};
        return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("status"), status},
                           {QStringLiteral("convertedpercent"), percent}, {QStringLiteral("params"), params}};
    };
    // 20 s converted of a job the helper is still working on: ready to play.
    helper_->addMovieEntry(entry(folder, title, QStringLiteral("segments-2"), 13));
    openHelperMovies();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(title) && UserDriver::onTop(UserDriver::cell(title)),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    // The pointer as the window system gives it.
    QWindow *handle = window()->windowHandle();
    TableViewCell *row = UserDriver::cell(title);
    const QPoint at = row->mapTo(window(), row->rect().center());
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    // The helper lists another job; the list asks every 2 s and is rebuilt with the new list
    // while the button is down.
    const QString spare = QStringLiteral("Quay spare ") + tag;
    helper_->addMovieEntry(entry(QStringLiteral("quayspare-") + tag, spare, QStringLiteral("complete"), 100));
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(spare), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::playingPicture(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    UserDriver::key(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(list().isAppeared(), ScreenTimeoutMs);
}

void TestMovieListInApplication::tabTo(TableView *table)
{
    for (int i = 0; i < 12 && QApplication::focusWidget() != table; ++i)
        UserDriver::key(Qt::Key_Tab);
    QTRY_VERIFY2_WITH_TIMEOUT(QApplication::focusWidget() == table, qPrintable(UserDriver::describe(QApplication::focusWidget())),
                              ScreenTimeoutMs);
}

// While the helper converts, its list lands about every 2 s and the movie list is rebuilt. A person
// pressing Down between the landings goes down the rows: the row the keyboard is on stays, found by
// what it shows, also when a new job comes in, and highlighted on screen; the same in the table of a
// search's results.
void TestMovieListInApplication::theKeyboardsRowStaysWhileListsLand_data()
{
    QTest::addColumn<bool>("search");
    QTest::addColumn<QSize>("size");
    QTest::newRow("list, phone") << false << ScreenshotWriter::Phone;
    QTest::newRow("list, tablet") << false << ScreenshotWriter::Tablet;
    QTest::newRow("search results, phone") << true << ScreenshotWriter::Phone;
    QTest::newRow("search results, tablet") << true << ScreenshotWriter::Tablet;
}

void TestMovieListInApplication::theKeyboardsRowStaysWhileListsLand()
{
    QFETCH(bool, search);
    const QString tag = QString(QLatin1String(QTest::currentDataTag())).replace(QLatin1String(", "), QLatin1String("-"))
                            .replace(QLatin1Char(' '), QLatin1Char('-'));
    const auto entry = [](const QString &title) {
        const QString name = QStringLiteral("keys-%1").arg(title).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
        const QJsonObject params{{QStringLiteral("name"), title},
                                 {QStringLiteral("file"), QStringLiteral("/m/%1.mkv").arg(title)},
                                 {QStringLiteral("serverid"), QStringLiteral("id-") + name},
                                 {QStringLiteral("seglen"), QStringLiteral("10")}};
        return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("status"), QStringLiteral("complete")},
                           {QStringLiteral("convertedpercent"), 100}, {QStringLiteral("params"), params}};
    };
    QStringList added;
    for (const char *title : {"Keys one", "Keys two", "Keys three", "Keys four", "Keys five"}) {
        added << QLatin1String(title) + QLatin1Char(' ') + tag;
        helper_->addMovieEntry(entry(added.last()));
    }
    openHelperMovies();
    if (QTest::currentTestFailed())
        return;
    ClassyTable *list = this->list().table();
    TableView *table = list;
    const auto rowCount = [&table] {
        int rows = 0;
        for (int section = 0; section < table->numberOfSections(); ++section)
            rows += table->numberOfRowsInSection(section);
        return rows;
    };
    // The list with the jobs just added has landed.
    const auto listed = [list] {
        QStringList titles;
        for (int section = 0; section < list->numberOfSections(); ++section)
            for (int row = 0; row < list->numberOfRowsInSection(section); ++row)
                titles << list->titleForRowAtIndexPath(list, IndexPath(section, row));
        return titles;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(std::all_of(added.cbegin(), added.cend(), [&listed](const QString &title) { return listed().contains(title); }),
                              qPrintable(listed().join(QLatin1Char('\n'))), ScreenTimeoutMs);
    if (search) {
        tabTo(list);
        UserDriver::key(Qt::Key_Tab);
        QTRY_VERIFY2_WITH_TIMEOUT(qobject_cast<QLineEdit *>(QApplication::focusWidget()) && list->searching(),
                                  qPrintable(UserDriver::describe(QApplication::focusWidget())), ScreenTimeoutMs);
        UserDriver::type(tag);
        table = list->currentTable();
        QVERIFY(table != list);
        QTRY_COMPARE_WITH_TIMEOUT(rowCount(), 5, ScreenTimeoutMs);
    }
    tabTo(table);
    const auto keyboardsRow = [&table]() -> TableViewCell * {
        return table->cellForRowAtIndexPath(table->indexPathForSelectedRow());
    };
    // The helper's lists as they land; the screen has redrawn when this hears of one.
    int landed = 0;
    QObject listener;
    NSNotificationCenterQS::addObserverOwnedBy(&listener, Remote::MoviesChangedNotification, [&landed](const Notification &) { ++landed; });
    // Down, and a new list with one more job lands: four times. A search shows the rows it began
    // with, its list held still, as new lists land.
    for (int step = 0; step < 4; ++step) {
        const IndexPath before = table->indexPathForSelectedRow();
        UserDriver::key(Qt::Key_Down);
        QTRY_VERIFY(keyboardsRow() && table->indexPathForSelectedRow() != before);
        const QString onRow = keyboardsRow()->textLabel()->text();
        QVERIFY2(!onRow.isEmpty(), qPrintable(UserDriver::describe(keyboardsRow())));
        const int shownAt = keyboardsRow()->mapTo(window(), QPoint()).y();
        const int rows = rowCount();
        const int lists = landed;
        helper_->addMovieEntry(entry(QStringLiteral("Keys arrived %1 %2").arg(step).arg(tag)));
        QTRY_VERIFY_WITH_TIMEOUT(landed > lists, ScreenTimeoutMs);
        QCOMPARE(rowCount(), search ? rows : rows + 1);
        QVERIFY2(keyboardsRow(), qPrintable(QStringLiteral("no row after a list landed on the way from \"%1\"").arg(onRow)));
        QCOMPARE(keyboardsRow()->textLabel()->text(), onRow);
        QVERIFY(keyboardsRow()->isSelected());
        QCOMPARE(keyboardsRow()->mapTo(window(), QPoint()).y(), shownAt);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(table));
    }
    if (search)
        UserDriver::key(Qt::Key_Escape);
}

// The menu key opens the actions of the row the keyboard is on, marking the row; closing them
// leaves the keyboard on that row, also once the list is rebuilt a second later, so that the next
// arrow goes on from it.
void TestMovieListInApplication::closingTheActionsKeepsTheKeyboardsRow_data()
{
    addWindowSizes();
}

void TestMovieListInApplication::closingTheActionsKeepsTheKeyboardsRow()
{
    openLocalMovies();
    ClassyTable *table = list().table();
    tabTo(table);
    for (int i = 0; i < 20 && !(table->cellForRowAtIndexPath(table->indexPathForSelectedRow())
                                && table->cellForRowAtIndexPath(table->indexPathForSelectedRow())->textLabel()->text() == MovieFile);
         ++i)
        UserDriver::key(Qt::Key_Down);
    TableViewCell *row = table->cellForRowAtIndexPath(table->indexPathForSelectedRow());
    QVERIFY(row && row->textLabel()->text() == MovieFile);
    UserDriver::key(Qt::Key_Menu);
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Right, ScreenTimeoutMs);
    QVERIFY(UserDriver::cell(MovieFile)->isSelected());
    FakeClock clock(QDateTime::currentDateTimeUtc());
    FakeScheduler scheduler(clock);
    UserDriver::key(Qt::Key_Escape);
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
    scheduler.advance(1000);
    QCoreApplication::processEvents();
    QVERIFY(UserDriver::cell(MovieFile));
    QVERIFY(UserDriver::cell(MovieFile)->isSelected());
    QCOMPARE(table->cellForRowAtIndexPath(table->indexPathForSelectedRow()), UserDriver::cell(MovieFile));
    hub().showRemotesList();
    QTRY_VERIFY(!list().isAppeared());
}

QTEST_MAIN(TestMovieListInApplication)
#include "tst_MovieListInApplication.moc"

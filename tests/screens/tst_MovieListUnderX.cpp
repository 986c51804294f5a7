// The movie list of the real application on a real X server (Xvfb, no window manager), started in
// this process as the program starts it and used with the real pointer and keys (xdotool): a movie
// of this computer shows its actions button, which opens its actions; the edit button is back after
// a screen chosen in the navigator and after the player started from those actions; in editing mode
// the rows' boxes sit beside their pictures; a search keeps its rows across a visit to the
// navigator; a drag down pulls the list from a row and from the empty room below the rows alike.
// Runs under tests/support/with-xvfb.sh.
#include "app/ReelcastApplication.h"
#include "fixtures/MediaMaker.h"
#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "foundation/NSUserDefaultsQS.h"
#include "library/movies/Movie.h"
#include "platform/Paths.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarItemButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableViewCellAccessory.h"
#include "platform/ui/TableViewSearchBar.h"
#include "player/VideoPictureWidget.h"
#include "screens/ListViewController.h"
#include "screens/MovieActionsViewController.h"
#include "screens/DotView.h"
#include "screens/MovieCellContents.h"
#include "screens/MovieListViewController.h"
#include "screens/MovieTableViewCell.h"
#include "screens/SettingsViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationScreens.h"
#include "support/MainRoad.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"
#include "support/XDriver.h"

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
const QString ThisComputer = QStringLiteral("Movies on this computer");
const QString MovieFile = QStringLiteral("Quay clip.mp4");
constexpr int ScreenTimeoutMs = 30000;

void addWindowSizes()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

QRect inWindow(QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}
} // namespace

class TestMovieListUnderX : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void actionsButtonOpensTheActionsOfThisComputersMovie_data();
    void actionsButtonOpensTheActionsOfThisComputersMovie();
    void editButtonIsBackAfterTheNavigatorAndThePlayer_data();
    void editButtonIsBackAfterTheNavigatorAndThePlayer();
    void searchKeepsItsRowsAcrossTheNavigator_data();
    void searchKeepsItsRowsAcrossTheNavigator();
    void pullingFromBelowTheRowsRefreshes_data();
    void pullingFromBelowTheRowsRefreshes();

private:
    QWidget *window() const { return application_->window(); }
    HubController &hub() const { return HubController::sharedInstance(); }
    QSNavigationController *main() const { return hub().mainNavController(); }
    MovieListViewController &list() const { return MovieListViewController::sharedInstance(); }
    MovieTableViewCell *movieRow() const { return qobject_cast<MovieTableViewCell *>(UserDriver::cell(MovieFile)); }
    BarItemButton *editButton() const;
    void openLocalMovies();
    void openActions();
    void save(const QString &name);

    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestMovieListUnderX::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    root_ = std::make_unique<TempDataRoot>();
    QVERIFY(QDir().mkpath(Paths::documentsDir()));
    MediaMaker::ClipOptions clip;
    clip.seconds = 20;
    QString error;
    QVERIFY2(MediaMaker::makeClip(QDir(Paths::documentsDir()).filePath(MovieFile), clip, &error), qPrintable(error));
    // A returning user: the set-up help was offered on an earlier start.
    NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(window());
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void TestMovieListUnderX::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    root_.reset();
}

void TestMovieListUnderX::init()
{
    QFETCH(QSize, size);
    window()->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window()->size(), size, ScreenTimeoutMs);
}

void TestMovieListUnderX::cleanup()
{
    list().setEditing(false, false);
    hub().hideDrawersAndPopovers();
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
    hub().showRemotesList();
    QTRY_COMPARE_WITH_TIMEOUT(main()->viewControllers().size(), 1, ScreenTimeoutMs);
}

void TestMovieListUnderX::save(const QString &name)
{
    // Painted now, so the picture is what the widgets say (the server shows what was flushed).
    window()->repaint();
    QVERIFY(XDriver::saveOnScreen(window(), name + QLatin1Char('-') + QLatin1String(QTest::currentDataTag())));
}

BarItemButton *TestMovieListUnderX::editButton() const
{
    auto *button = qobject_cast<BarItemButton *>(main()->navigationBar()->rightWidget());
    if (!button || button->item() != list().editButtonItem() || !button->isVisible() || !UserDriver::onTop(button))
        return nullptr;
    return button;
}

void TestMovieListUnderX::openLocalMovies()
{
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(ThisComputer) && UserDriver::onTop(UserDriver::cell(ThisComputer)),
                             ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(UserDriver::cell(ThisComputer)));
    QTRY_VERIFY2_WITH_TIMEOUT(movieRow() && UserDriver::onTop(movieRow()) && list().isAppeared(),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
}

// The row's actions button, clicked with the real pointer: the actions open in the right drawer.
void TestMovieListUnderX::openActions()
{
    QTRY_COMPARE(movieRow()->accessoryType(), TableViewCell::AccessoryType::DetailDisclosureButton);
    auto *button = movieRow()->findChild<TableViewCellAccessory *>();
    QVERIFY(button && button->isVisible());
    QTRY_VERIFY(UserDriver::onTop(button));
    QVERIFY(XDriver::clickAt(button));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Right, ScreenTimeoutMs);
    MovieActionsViewController &actions = MovieActionsViewController::sharedInstance();
    QTRY_VERIFY_WITH_TIMEOUT(actions.isAppeared(), ScreenTimeoutMs);
    QVERIFY(actions.movie());
    QCOMPARE(actions.movie()->title(), MovieFile);
}

void TestMovieListUnderX::actionsButtonOpensTheActionsOfThisComputersMovie_data()
{
    addWindowSizes();
}

void TestMovieListUnderX::actionsButtonOpensTheActionsOfThisComputersMovie()
{
    openLocalMovies();
    if (QTest::currentTestFailed())
        return;
    save(QStringLiteral("UnderX-MovieListThisComputer"));
    openActions();
    if (QTest::currentTestFailed())
        return;
    for (const QString &action : {QStringLiteral("Play movie"), QStringLiteral("Edit tags"), QStringLiteral("Delete movie")})
        QTRY_VERIFY2(UserDriver::cell(action) && UserDriver::onTop(UserDriver::cell(action)), qPrintable(action));
    save(QStringLiteral("UnderX-MovieActionsThisComputer"));
    // Escape closes the drawer: the list is back with its edit button, and Edit shows the row's
    // box beside its picture.
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(editButton(), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(editButton()));
    QTRY_VERIFY(list().isEditing());
    QTRY_VERIFY(movieRow() && movieRow()->checkbox() && movieRow()->checkbox()->isVisible());
    const QRect box = inWindow(movieRow()->checkbox().get());
    QVERIFY(!box.intersects(inWindow(movieRow()->infoView()->imageView())));
    QVERIFY(!box.intersects(inWindow(movieRow()->infoView()->textLabel())));
    save(QStringLiteral("UnderX-MovieListEditing"));
    // A click on the box flips it, and the movie's choice with it.
    const bool checked = movieRow()->checkbox()->isSelected();
    QCOMPARE(movieRow()->movie()->selected(), checked);
    QVERIFY(XDriver::clickAt(movieRow()->checkbox().get()));
    QTRY_COMPARE(movieRow()->checkbox()->isSelected(), !checked);
    QCOMPARE(movieRow()->movie()->selected(), !checked);
    QVERIFY(XDriver::clickAt(editButton()));
    QTRY_VERIFY(!list().isEditing());
}

// The navigator opened with the menu button, Settings chosen there and left with the back button:
// the list has its edit button. The movie's actions opened, played from there, the player left
// with Escape: the list has it too.
void TestMovieListUnderX::editButtonIsBackAfterTheNavigatorAndThePlayer_data()
{
    addWindowSizes();
}

void TestMovieListUnderX::editButtonIsBackAfterTheNavigatorAndThePlayer()
{
    openLocalMovies();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(editButton());
    QWidget *menu = main()->navigationBar()->leftWidget();
    QVERIFY(menu);
    QVERIFY(XDriver::clickAt(menu));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Left, ScreenTimeoutMs);
    QTRY_VERIFY(!editButton());
    const QString settings = QStringLiteral("Settings");
    QTRY_VERIFY(UserDriver::cell(settings) && UserDriver::onTop(UserDriver::cell(settings)));
    QVERIFY(XDriver::clickAt(UserDriver::cell(settings)));
    QTRY_VERIFY_WITH_TIMEOUT(SettingsViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
    QTRY_COMPARE(hub().drawerController()->openSide(), DrawerController::Side::None);
    QWidget *back = main()->navigationBar()->leftWidget();
    QTRY_VERIFY(back && UserDriver::onTop(back));
    QVERIFY(XDriver::clickAt(back));
    QTRY_VERIFY_WITH_TIMEOUT(list().isAppeared(), ScreenTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(editButton(), qPrintable(UserDriver::describe(main()->navigationBar()->rightWidget())),
                              ScreenTimeoutMs);
    save(QStringLiteral("UnderX-MovieListAfterSettings"));

    openActions();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(!editButton());
    const QString play = QStringLiteral("Play movie");
    QTRY_VERIFY(UserDriver::cell(play) && UserDriver::onTop(UserDriver::cell(play)));
    QVERIFY(XDriver::clickAt(UserDriver::cell(play)));
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::playingPicture(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(MainRoad::playingPicture())); // the player takes the keys
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(list().isAppeared(), ScreenTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(editButton(), qPrintable(UserDriver::describe(main()->navigationBar()->rightWidget())),
                              ScreenTimeoutMs);
    save(QStringLiteral("UnderX-MovieListAfterPlayer"));
}

// A search begun in the field (its Cancel shown), then the navigator opened with the menu button
// and closed with Escape: the list still shows its movie, and after Cancel too.
void TestMovieListUnderX::searchKeepsItsRowsAcrossTheNavigator_data()
{
    addWindowSizes();
}

void TestMovieListUnderX::searchKeepsItsRowsAcrossTheNavigator()
{
    openLocalMovies();
    if (QTest::currentTestFailed())
        return;
    TableViewSearchBar *bar = list().table()->searchBar();
    QVERIFY(XDriver::clickAt(bar->textField()));
    QTRY_VERIFY(bar->cancelButton()->isVisible());
    QWidget *menu = main()->navigationBar()->leftWidget();
    QVERIFY(menu);
    QVERIFY(XDriver::clickAt(menu));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Left, ScreenTimeoutMs);
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
    QTest::qWait(200); // what the closed drawer leaves settles before the picture
    save(QStringLiteral("UnderX-MovieListSearchAfterNavigator"));
    QTRY_VERIFY2(movieRow() && UserDriver::onTop(movieRow()), qPrintable(UserDriver::shownTexts()));
    QVERIFY(UserDriver::label(ThisComputer));
    QVERIFY(XDriver::clickAt(bar->cancelButton()));
    QTRY_VERIFY(!list().table()->searching());
    QTRY_VERIFY(movieRow() && UserDriver::onTop(movieRow()));
}

// A drag down with the real pointer, drifting a little sideways as a hand does, pulls the list
// whether it starts on a row or in the empty room below the rows: the line says to let go, letting
// go asks for a refresh, and the list stays where it is, the drawer shut.
void TestMovieListUnderX::pullingFromBelowTheRowsRefreshes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("movies");
    QTest::addColumn<bool>("onARow");
    // The computers list fills a phone-sized window.
    QTest::newRow("tablet-computers-below") << ScreenshotWriter::Tablet << false << false;
    for (const auto &[tag, size] : {std::pair{"phone", ScreenshotWriter::Phone}, std::pair{"tablet", ScreenshotWriter::Tablet}}) {
        QTest::addRow("%s-movies-row", tag) << size << true << true;
        QTest::addRow("%s-movies-below", tag) << size << true << false;
    }
}

void TestMovieListUnderX::pullingFromBelowTheRowsRefreshes()
{
    QFETCH(bool, movies);
    QFETCH(bool, onARow);
    ListViewController &computers = ListViewController::sharedInstance();
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(ThisComputer) && !computers.refreshControl()->isRefreshing(), ScreenTimeoutMs);
    if (movies)
        openLocalMovies();
    if (QTest::currentTestFailed())
        return;
    ClassyTable *table = movies ? list().table() : computers.table();
    RefreshControl *pull = movies ? list().refreshControl() : computers.refreshControl();
    QWidget *viewport = table->viewport();
    TableViewCell *lastRow = nullptr;
    for (TableViewCell *cell : table->visibleCells())
        if (!lastRow || cell->y() > lastRow->y())
            lastRow = cell;
    QVERIFY(lastRow);
    const int distance = 2 * RefreshControl::threshold;
    const QPoint start = onARow ? lastRow->geometry().center() : QPoint(viewport->width() / 2, lastRow->geometry().bottom() + 20);
    QVERIFY(start.y() + distance < viewport->height());
    QWidget *pressed = viewport->childAt(start);
    while (pressed && !qobject_cast<TableViewCell *>(pressed))
        pressed = pressed->parentWidget();
    QCOMPARE(pressed != nullptr, onARow);
    const QPoint listAt = table->mapTo(window(), QPoint(0, 0));
    QSignalSpy asked(pull, &RefreshControl::refreshRequested);
    // Where the pointer goes is fixed on the screen before the drag begins, as a hand's path is.
    const QPoint from = viewport->mapToGlobal(start);
    const auto moveTo = [](QPoint global) {
        return XDriver::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                                 QString::number(global.y())});
    };
    QVERIFY(moveTo(from));
    QVERIFY(XDriver::xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    for (int d = 10; d <= distance; d += 10)
        QVERIFY(moveTo(from + QPoint(d / 4, d)));
    const bool pulled = QTest::qWaitFor([] { return UserDriver::text(QStringLiteral("Release to refresh")); }, 5000);
    const QPoint listWhilePulled = table->mapTo(window(), QPoint(0, 0));
    save(movies ? QStringLiteral("UnderX-MovieListPulled") : QStringLiteral("UnderX-ComputersPulled"));
    QVERIFY(XDriver::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    QVERIFY2(pulled, qPrintable(UserDriver::shownTexts()));
    QCOMPARE(listWhilePulled, listAt);
    QTRY_COMPARE(asked.count(), 1);
    QCOMPARE(hub().drawerController()->openSide(), DrawerController::Side::None);
    QTRY_VERIFY_WITH_TIMEOUT(!pull->isRefreshing(), ScreenTimeoutMs);
    QCOMPARE(table->mapTo(window(), QPoint(0, 0)), listAt);
}

QTEST_MAIN(TestMovieListUnderX)
#include "tst_MovieListUnderX.moc"

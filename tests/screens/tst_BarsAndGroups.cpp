// The real application, started in this process as the program starts it, for a returning user with
// a computer saved by its address and a movie on this computer, looked at as a person sees it, in a
// phone- and a tablet-sized window: the computers list's bar shows the application's icon whole, a
// group of one row has both its rounded ends, the movie list's bar says what it lists and whose
// list it is, and the gesture screen of the player's settings drawer shows its title whole between
// the bar's buttons and its rows' titles clear of their subtitles. A PNG of each screen.
#include "app/ReelcastApplication.h"
#include "fixtures/MediaMaker.h"
#include "foundation/NSUserDefaultsQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/controller/MovieController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "player/VideoPictureWidget.h"
#include "screens/ConstraintTitleView.h"
#include "screens/ListViewController.h"
#include "screens/MovieListViewController.h"
#include "screens/player/GesturesViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "screens/style/GroupTableViewCell.h"
#include "support/ApplicationScreens.h"
#include "support/MainRoad.h"
#include "support/ScreenshotWriter.h"
#include "support/SilentSound.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"
#include "support/WholeOnScreen.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

namespace {
constexpr int ScreenTimeoutMs = 30000;
const QString SavedComputer = QStringLiteral("Office");
const QString MovieFile = QStringLiteral("Harbour.mkv");

void addWindowSizes()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

QString describe(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The colour of a cell's line of pixels y in the middle of the cell (as the window shows it).
QRgb lineColour(QWidget *cell, int y)
{
    const QImage picture = cell->grab().toImage();
    return picture.pixel(picture.width() / 2, qBound(0, int(std::lround(y * picture.devicePixelRatio())), picture.height() - 1));
}

QString colourText(QRgb colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}
} // namespace

class TestBarsAndGroups : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void computersListShowsTheWholeIcon_data() { addWindowSizes(); }
    void computersListShowsTheWholeIcon();
    void groupOfOneRowHasBothEnds_data() { addWindowSizes(); }
    void groupOfOneRowHasBothEnds();
    void movieListBarSaysWhatItLists_data() { addWindowSizes(); }
    void movieListBarSaysWhatItLists();
    void gestureScreenInThePlayersDrawerShowsItsTitleAndRows_data() { addWindowSizes(); }
    void gestureScreenInThePlayersDrawerShowsItsTitleAndRows();

private:
    HubController &hub() const { return HubController::sharedInstance(); }
    NavigationBar *mainBar() const { return hub().mainNavController()->navigationBar(); }
    void clickRow(const QString &title);
    void save(const QString &name);

    QTemporaryDir dir_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestBarsAndGroups::initTestCase()
{
    QVERIFY(dir_.isValid());
    // The player's sound goes nowhere.
    QVERIFY(SilentSound::routeToNull(dir_.path()));
    root_ = std::make_unique<TempDataRoot>();
    const QString documents = MovieController::localMovieFolder();
    QVERIFY(QDir().mkpath(documents));
    MediaMaker::ClipOptions clip;
    clip.seconds = 60;
    QString error;
    QVERIFY2(MediaMaker::makeClip(QDir(documents).filePath(MovieFile), clip, &error), qPrintable(error));
    // One computer saved by its address (nothing answers there: it stays grey).
    MainRoad::saveHelperByAddress(QStringLiteral("127.0.0.1:9"), SavedComputer);
    // A returning user: the set-up help was offered on an earlier start.
    NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(application_->window());
    QVERIFY(QTest::qWaitForWindowExposed(application_->window()));
}

void TestBarsAndGroups::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    root_.reset();
}

void TestBarsAndGroups::init()
{
    QFETCH(QSize, size);
    application_->window()->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(application_->window()->size(), size, ScreenTimeoutMs);
}

void TestBarsAndGroups::cleanup()
{
    hub().hideDrawersAndPopovers();
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
    hub().showRemotesList();
    QTRY_COMPARE_WITH_TIMEOUT(hub().mainNavController()->viewControllers().size(), 1, ScreenTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(ListViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
}

void TestBarsAndGroups::clickRow(const QString &title)
{
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(title)), qPrintable(UserDriver::shownTexts()),
                              ScreenTimeoutMs);
    QVERIFY(UserDriver::click(UserDriver::cell(title)));
}

void TestBarsAndGroups::save(const QString &name)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const QString path = QDir(ScreenshotWriter::folder())
                             .filePath(QStringLiteral("%1-%2.png").arg(name, QString(QTest::currentDataTag())));
    QVERIFY(application_->window()->grab().save(path));
}

// The application's icon at the left of the computers list's bar shows whole: inside the bar,
// and drawn inside its own bounds.
void TestBarsAndGroups::computersListShowsTheWholeIcon()
{
    QTRY_VERIFY_WITH_TIMEOUT(ListViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
    NavigationBar *bar = mainBar();
    QCOMPARE(bar->titleLabel()->text(), QStringLiteral("Visible Computers"));
    auto *icon = qobject_cast<ImageView *>(bar->leftWidget());
    QVERIFY(icon);
    QVERIFY(icon->isVisible());
    QVERIFY2(bar->rect().contains(icon->geometry()),
             qPrintable(QStringLiteral("icon %1 in the bar %2").arg(describe(icon->geometry()), describe(bar->rect()))));
    QVERIFY(icon->rect().contains(icon->imageRect(icon->image()).toAlignedRect()));
    QVERIFY(!icon->visibleRegion().isEmpty());
    QCOMPARE(icon->visibleRegion().boundingRect(), icon->rect());
    const QString faults = WholeOnScreen::barFaults(bar);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    save(QStringLiteral("BarsComputersList"));
}

// The saved remote, alone in its group, has the rounded top and bottom ends a group's first and
// last rows have: its top line and bottom line are those of the first and last rows of "More".
void TestBarsAndGroups::groupOfOneRowHasBothEnds()
{
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(SavedComputer) && UserDriver::cell(QStringLiteral("Help")),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    auto *alone = qobject_cast<GroupTableViewCell *>(UserDriver::cell(SavedComputer));
    auto *first = qobject_cast<GroupTableViewCell *>(UserDriver::cell(QStringLiteral("Settings")));
    auto *last = qobject_cast<GroupTableViewCell *>(UserDriver::cell(QStringLiteral("Help")));
    QVERIFY(alone && first && last);
    QVERIFY(!alone->topRound()->isHidden());
    QVERIFY(!alone->bottomRound()->isHidden());
    QCOMPARE(alone->height(), last->height());
    const QRgb top = lineColour(first, 0);
    const QRgb bottom = lineColour(last, last->height() - 1);
    QVERIFY2(lineColour(alone, 0) == top, qPrintable(QStringLiteral("top line %1, a first row's %2")
                                                          .arg(colourText(lineColour(alone, 0)), colourText(top))));
    QVERIFY2(lineColour(alone, alone->height() - 1) == bottom,
             qPrintable(QStringLiteral("bottom line %1, a last row's %2")
                            .arg(colourText(lineColour(alone, alone->height() - 1)), colourText(bottom))));
    save(QStringLiteral("BarsSavedRemotes"));
}

// The movie list's bar: its title says which movies it lists, its subtitle whose list it is, both
// whole between the bar's items.
void TestBarsAndGroups::movieListBarSaysWhatItLists()
{
    clickRow(MovieController::titleForLocalMovies());
    MovieListViewController &list = MovieListViewController::sharedInstance();
    QTRY_VERIFY_WITH_TIMEOUT(list.isAppeared() && UserDriver::cell(MovieFile), ScreenTimeoutMs);
    NavigationBar *bar = mainBar();
    auto *titleView = qobject_cast<ConstraintTitleView *>(bar->topItem()->titleView());
    QVERIFY(titleView);
    QVERIFY(titleView->isVisible());
    const std::shared_ptr<Remote> remote = CentralAccessFactory::sharedFactory().currentRemote();
    QVERIFY(remote);
    QVERIFY(!remote->name().isEmpty());
    QString fault;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (fault = WholeOnScreen::labelFaults(titleView->titleView(), MovieController::sharedInstance().titleForVisibleMovies())).isEmpty(),
        qPrintable(fault), ScreenTimeoutMs);
    QVERIFY(!titleView->titleView()->text().isEmpty());
    fault = WholeOnScreen::labelFaults(titleView->subtitleView(), remote->name());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(!titleView->titleView()->geometry().intersects(titleView->subtitleView()->geometry())
            || titleView->subtitleView()->y() >= titleView->titleView()->y() + titleView->titleView()->height() / 2);
    fault = WholeOnScreen::barFaults(bar);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    save(QStringLiteral("BarsMovieList"));

    // Editing: the bar's right item starts it; the editing actions take the title's place, whole
    // between the check box and the right item.
    QWidget *edit = bar->rightWidget();
    QVERIFY(edit);
    QVERIFY(UserDriver::click(edit));
    QTRY_VERIFY_WITH_TIMEOUT(bar->topItem()->titleView() && bar->topItem()->titleView() != titleView, ScreenTimeoutMs);
    QWidget *actions = bar->topItem()->titleView();
    QTRY_VERIFY_WITH_TIMEOUT(actions->isVisible(), ScreenTimeoutMs);
    QCOMPARE(actions->width(), qMin(actions->sizeHint().width(), bar->width()));
    fault = WholeOnScreen::barFaults(bar);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    save(QStringLiteral("BarsMovieListEditing"));
    QVERIFY(UserDriver::click(bar->rightWidget()));
    QTRY_VERIFY_WITH_TIMEOUT(bar->topItem()->titleView() == titleView, ScreenTimeoutMs);
}

// The player's settings drawer pushes the gesture screen: the bar shows "Gestures" whole between
// its back button and "Reset", and the rows, from their first showing, keep their titles clear of
// their subtitles.
void TestBarsAndGroups::gestureScreenInThePlayersDrawerShowsItsTitleAndRows()
{
    clickRow(MovieController::titleForLocalMovies());
    clickRow(MovieFile);
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::playingPicture(), qPrintable(UserDriver::shownTexts()), 60000);
    auto *settings = application_->window()->findChild<QAbstractButton *>(QStringLiteral("912-gears.png"));
    QVERIFY(settings);
    if (!settings->isVisible())
        QVERIFY(UserDriver::click(MainRoad::playingPicture())); // a click on the movie shows the controls
    QTRY_VERIFY_WITH_TIMEOUT(settings->isVisible() && UserDriver::onTop(settings), ScreenTimeoutMs);
    QVERIFY(UserDriver::click(settings));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Right, ScreenTimeoutMs);
    clickRow(QStringLiteral("Gestures"));
    GesturesViewController *gestures = GesturesViewController::sharedInstance();
    QTRY_VERIFY_WITH_TIMEOUT(gestures->isAppeared(), ScreenTimeoutMs);
    QSNavigationController *drawer = hub().rightNavController();
    QVERIFY(drawer);
    QCOMPARE(drawer->topViewController(), static_cast<Screen *>(gestures));
    NavigationBar *bar = drawer->navigationBar();
    QCOMPARE(bar->titleLabel()->text(), QStringLiteral("Gestures"));
    QVERIFY(bar->leftWidget() && bar->rightWidget());
    QString fault;
    QTRY_VERIFY2_WITH_TIMEOUT((fault = WholeOnScreen::barFaults(bar)).isEmpty(), qPrintable(fault), ScreenTimeoutMs);

    for (const QString &gesture : {QStringLiteral("Tap"), QStringLiteral("Double tap")}) {
        TableViewCell *row = UserDriver::cell(gesture);
        QVERIFY2(row, qPrintable(UserDriver::shownTexts()));
        QVERIFY(!row->detailTextLabel()->text().isEmpty());
        const QRect title = row->textLabel()->geometry();
        const QRect subtitle = row->detailTextLabel()->geometry();
        QVERIFY2(!title.intersects(subtitle), qPrintable(QStringLiteral("\"%1\" %2 overlaps its subtitle %3")
                                                             .arg(gesture, describe(title), describe(subtitle))));
        QVERIFY(title.height() >= std::ceil(QFontMetricsF(row->textLabel()->displayedFont()).height()));
        QVERIFY(subtitle.height() >= std::ceil(QFontMetricsF(row->detailTextLabel()->displayedFont()).height()));
    }
    save(QStringLiteral("BarsGesturesInDrawer"));
}

QTEST_MAIN(TestBarsAndGroups)
#include "tst_BarsAndGroups.moc"

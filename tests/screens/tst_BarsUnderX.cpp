// The real application on a real X server (Xvfb, no window manager; tests/support/with-xvfb.sh),
// started in this process for its very first launch with a movie file handed in, and used with the
// real pointer and keys (xdotool): the movie plays first with nothing over it and the set-up screen
// follows once the player is closed; then, in a phone- and a tablet-sized window, what the X server
// shows of the bars: the computers list's icon whole, the movie list's title and subtitle, and the
// gesture screen's title whole in the player's settings drawer.
#include "app/ReelcastApplication.h"
#include "fixtures/MediaMaker.h"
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
#include "screens/SetupInstructionsVC.h"
#include "screens/player/GesturesViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationScreens.h"
#include "support/MainRoad.h"
#include "support/ScreenshotWriter.h"
#include "support/SilentSound.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"
#include "support/WholeOnScreen.h"
#include "support/XDriver.h"

#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {
constexpr int ScreenTimeoutMs = 30000;
constexpr int PlaybackTimeoutMs = 60000;
const QString MovieFile = QStringLiteral("Holiday.mkv");
const QString Welcome = QStringLiteral("Welcome to Reelcast");
const QString Skip = QStringLiteral("No thanks, skip this");

void addWindowSizes()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

// The box of the pixels of a picture in the colour given (within a few levels per channel).
QRect boxOf(const QImage &picture, QRgb colour)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qAbs(qRed(p) - qRed(colour)) <= 6 && qAbs(qGreen(p) - qGreen(colour)) <= 6
                && qAbs(qBlue(p) - qBlue(colour)) <= 6)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Whether the X server shows more than a plain ground where the label is: its text.
bool showsText(Label *label)
{
    return UserDriver::distinctColours(XDriver::onScreen(label)) > 1;
}
} // namespace

class TestBarsUnderX : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void movieComesFirstAndTheSetupScreenFollows();
    void computersListShowsTheWholeIcon_data() { addWindowSizes(); }
    void computersListShowsTheWholeIcon();
    void movieListBarShowsItsTitleAndSubtitle_data() { addWindowSizes(); }
    void movieListBarShowsItsTitleAndSubtitle();
    void gestureScreenTitleShowsWholeInThePlayersDrawer_data() { addWindowSizes(); }
    void gestureScreenTitleShowsWholeInThePlayersDrawer();

private:
    HubController &hub() const { return HubController::sharedInstance(); }
    QWidget *window() const { return application_->window(); }
    void resizeWindow();
    void backToTheComputers();
    void clickRow(const QString &title);
    void save(const QString &name);

    QTemporaryDir dir_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestBarsUnderX::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(dir_.isValid());
    QVERIFY(SilentSound::routeToNull(dir_.path()));
    // The person's own file, somewhere outside the application's folders.
    const QString file = dir_.filePath(MovieFile);
    MediaMaker::ClipOptions clip;
    clip.seconds = 120;
    QString error;
    QVERIFY2(MediaMaker::makeClip(file, clip, &error), qPrintable(error));
    root_ = std::make_unique<TempDataRoot>();
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch({QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
    QVERIFY(window());
    window()->resize(ScreenshotWriter::Phone);
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void TestBarsUnderX::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    root_.reset();
}

void TestBarsUnderX::resizeWindow()
{
    QFETCH(QSize, size);
    window()->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window()->size(), size, ScreenTimeoutMs);
}

void TestBarsUnderX::backToTheComputers()
{
    hub().hideDrawersAndPopovers();
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
    hub().showRemotesList();
    QTRY_VERIFY_WITH_TIMEOUT(ListViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
    // The X server shows the list at the window's size: its bar reaches the window's right edge
    // (beyond what was drawn before a resize, the server shows black).
    const QSize size = window()->size();
    QTRY_VERIFY_WITH_TIMEOUT(qGray(XDriver::onScreen(window()).pixel(size.width() - 2, 10)) > 0, ScreenTimeoutMs);
}

void TestBarsUnderX::clickRow(const QString &title)
{
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(title)), qPrintable(UserDriver::shownTexts()),
                              ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(UserDriver::cell(title)));
}

void TestBarsUnderX::save(const QString &name)
{
    const QString tag = QTest::currentDataTag() ? QString(QTest::currentDataTag()) : QStringLiteral("phone");
    QVERIFY(XDriver::saveOnScreen(window(), QStringLiteral("UnderX-%1-%2").arg(name, tag)));
}

// The movie handed to the first launch plays on screen with no set-up screen over it; closed with
// the Escape key, the player gives way to the set-up screen over the computers list.
void TestBarsUnderX::movieComesFirstAndTheSetupScreenFollows()
{
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::playingPicture(), qPrintable(UserDriver::shownTexts()), PlaybackTimeoutMs);
    VideoPictureWidget *picture = MainRoad::playingPicture();
    QTRY_VERIFY_WITH_TIMEOUT(picture->framesPresented() > 10, PlaybackTimeoutMs);
    QVERIFY(!qobject_cast<SetupInstructionsVC *>(hub().drawerController()->presentedScreen()));
    QVERIFY(!UserDriver::label(Welcome));
    // What the X server shows of the movie is the movie: the test picture's many colours.
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::distinctColours(XDriver::onScreen(picture)) > 4, ScreenTimeoutMs);
    save(QStringLiteral("FirstLaunchMovie"));

    QVERIFY(XDriver::clickAt(picture)); // the player takes the keys
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(!MainRoad::playingPicture(), ScreenTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(Skip) && UserDriver::onTop(UserDriver::cell(Skip)),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(UserDriver::label(Welcome));
    QVERIFY(showsText(UserDriver::label(Welcome)));
    save(QStringLiteral("FirstLaunchSetup"));
    QVERIFY(XDriver::clickAt(UserDriver::cell(Skip)));
    QTRY_VERIFY_WITH_TIMEOUT(!UserDriver::cell(Skip) && ListViewController::sharedInstance().isAppeared(),
                             ScreenTimeoutMs);
}

// The application's icon at the left of the bar: the X server shows its whole tile, as tall as it
// is wide, inside the bar.
void TestBarsUnderX::computersListShowsTheWholeIcon()
{
    resizeWindow();
    backToTheComputers();
    NavigationBar *bar = hub().mainNavController()->navigationBar();
    auto *icon = qobject_cast<ImageView *>(bar->leftWidget());
    QVERIFY(icon);
    QTRY_VERIFY_WITH_TIMEOUT(icon->isVisible() && !icon->visibleRegion().isEmpty(), ScreenTimeoutMs);
    const QString faults = WholeOnScreen::barFaults(bar);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    // The tile's blue, as the icon draws it.
    const QImage shown = XDriver::onScreen(bar);
    const QRect tile = boxOf(shown, qRgb(0x1f, 0x6f, 0xb2));
    QVERIFY2(!tile.isEmpty(), "no icon on the bar");
    QVERIFY2(tile.top() > 0 && tile.bottom() < shown.height() - 1,
             qPrintable(QStringLiteral("tile from %1 to %2 in a bar %3 high").arg(tile.top()).arg(tile.bottom()).arg(shown.height())));
    QVERIFY2(qAbs(tile.width() - tile.height()) <= 2,
             qPrintable(QStringLiteral("tile %1 x %2: cut").arg(tile.width()).arg(tile.height())));
    save(QStringLiteral("ComputersList"));
}

// The movie list of this computer's movies: the X server shows the title and the subtitle whole.
void TestBarsUnderX::movieListBarShowsItsTitleAndSubtitle()
{
    resizeWindow();
    backToTheComputers();
    clickRow(MovieController::titleForLocalMovies());
    MovieListViewController &list = MovieListViewController::sharedInstance();
    QTRY_VERIFY_WITH_TIMEOUT(list.isAppeared() && UserDriver::cell(MovieFile), ScreenTimeoutMs);
    NavigationBar *bar = hub().mainNavController()->navigationBar();
    auto *titleView = qobject_cast<ConstraintTitleView *>(bar->topItem()->titleView());
    QVERIFY(titleView);
    QString fault;
    QTRY_VERIFY2_WITH_TIMEOUT((fault = WholeOnScreen::labelFaults(
                                   titleView->titleView(), MovieController::sharedInstance().titleForVisibleMovies()))
                                  .isEmpty(),
                              qPrintable(fault), ScreenTimeoutMs);
    fault = WholeOnScreen::labelFaults(titleView->subtitleView(), MovieController::titleForLocalMovies());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    fault = WholeOnScreen::barFaults(bar);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QTRY_VERIFY_WITH_TIMEOUT(showsText(titleView->titleView()) && showsText(titleView->subtitleView()), ScreenTimeoutMs);
    save(QStringLiteral("MovieList"));
}

// The player's settings drawer, opened with the pointer, pushes the gesture screen: its bar shows
// "Gestures" whole between the back button and "Reset".
void TestBarsUnderX::gestureScreenTitleShowsWholeInThePlayersDrawer()
{
    resizeWindow();
    backToTheComputers();
    clickRow(MovieController::titleForLocalMovies());
    clickRow(MovieFile);
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::playingPicture(), qPrintable(UserDriver::shownTexts()), PlaybackTimeoutMs);
    auto *settings = window()->findChild<QAbstractButton *>(QStringLiteral("912-gears.png"));
    QVERIFY(settings);
    if (!settings->isVisible())
        QVERIFY(XDriver::clickAt(MainRoad::playingPicture())); // a click on the movie shows the controls
    QTRY_VERIFY_WITH_TIMEOUT(settings->isVisible() && UserDriver::onTop(settings), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(settings));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Right, ScreenTimeoutMs);
    clickRow(QStringLiteral("Gestures"));
    QTRY_VERIFY_WITH_TIMEOUT(GesturesViewController::sharedInstance()->isAppeared(), ScreenTimeoutMs);
    NavigationBar *bar = hub().rightNavController()->navigationBar();
    QCOMPARE(bar->titleLabel()->text(), QStringLiteral("Gestures"));
    QString fault;
    QTRY_VERIFY2_WITH_TIMEOUT((fault = WholeOnScreen::barFaults(bar)).isEmpty(), qPrintable(fault), ScreenTimeoutMs);
    fault = WholeOnScreen::labelFaults(bar->titleLabel(), QStringLiteral("Gestures"));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QTRY_VERIFY_WITH_TIMEOUT(showsText(bar->titleLabel()), ScreenTimeoutMs);
    const QRect tap = UserDriver::cell(QStringLiteral("Tap"))->textLabel()->geometry();
    QVERIFY(!tap.intersects(UserDriver::cell(QStringLiteral("Tap"))->detailTextLabel()->geometry()));
    save(QStringLiteral("GesturesInDrawer"));
}

QTEST_MAIN(TestBarsUnderX)
#include "tst_BarsUnderX.moc"

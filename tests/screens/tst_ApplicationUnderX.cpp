// The real application on a real X server (Xvfb, no window manager), started in this process as the
// program starts it and used with the real pointer and keys (xdotool), as a person at the screen
// would: what only shows with real pointer events (hover, the pointer resting where a drawer
// closed, a movie row once the player is left) is seen here. Runs under tests/support/with-xvfb.sh.
#include "app/ReelcastApplication.h"
#include "fixtures/MediaMaker.h"
#include "fixtures/SampleHelper.h"
#include "foundation/NSUserDefaultsQS.h"
#include "library/movies/Movie.h"
#include "platform/Paths.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewCellAccessory.h"
#include "platform/ui/TextField.h"
#include "player/VideoPictureWidget.h"
#include "screens/MovieActionsViewController.h"
#include "screens/MovieTableViewCell.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/MainRoad.h"
#include "support/PictureCheck.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"
#include "support/XDriver.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>

namespace {
const QString MovieFile = QStringLiteral("Harbour clip.mp4");
// A helper (saved by its address) and a movie it has made: helper movies know their length, so
// their rows show how much of them has been watched.
const QString ComputerName = QStringLiteral("Den");
const QString Password = QStringLiteral("harbour");
const QString HelperMovie = QStringLiteral("Harbour at dusk");
constexpr int ScreenTimeoutMs = 30000;
// How many looks at the opening player, before its first picture, the check of its black needs.
constexpr int EnoughLooks = 3;

// The share of the picture's pixels outside a centred square of `side` points that are light.
double lightShareAround(const QImage &picture, int side)
{
    const QRect middle(QPoint((picture.width() - side) / 2, (picture.height() - side) / 2), QSize(side, side));
    int light = 0;
    int counted = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (middle.contains(x, y))
                continue;
            ++counted;
            if (qGray(picture.pixel(x, y)) > 170)
                ++light;
        }
    }
    return counted == 0 ? 0 : double(light) / counted;
}
// Counts the times a widget is painted: once it has been, the X server shows what it drew.
class PaintCount final : public QObject
{
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Each test runs in a phone-sized and in a tablet-sized window.
void addWindowSizes()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

// The seconds a player's "mm:ss" time shows; -1 for any other text.
int secondsShown(const QString &time)
{
    const QStringList parts = time.split(QLatin1Char(':'));
    bool minutesRead = false;
    bool secondsRead = false;
    const int minutes = parts.size() == 2 ? parts[0].toInt(&minutesRead) : 0;
    const int seconds = parts.size() == 2 ? parts[1].toInt(&secondsRead) : 0;
    return minutesRead && secondsRead ? minutes * 60 + seconds : -1;
}

bool sameColour(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 2 && qAbs(qGreen(a) - qGreen(b)) <= 2 && qAbs(qBlue(a) - qBlue(b)) <= 2;
}

QString colourText(QRgb colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

// The lines of a movie row that its content never covers (the title, picture and details keep
// 5 points from its edges): its top and bottom edges and a line inside each.
QList<int> bareLines(const QImage &row)
{
    return {0, 2, row.height() - 3, row.height() - 1};
}

// A row at rest: its ground, with at most one block from the left edge, the share of the movie
// already watched, drawn as the same ground a little lighter: the same hue and the same lighter
// line along the top and darker seam along the bottom, never a highlight's colour. Answers what
// differs (empty when it looks so); `watched` gets the block's width.
QString restingLooks(const QImage &row, int *watched)
{
    const int right = row.width() - 1;
    const QRgb ground = row.pixel(right, 2);
    const QRgb bar = row.pixel(0, 2);
    int edge = 0;
    while (edge <= right && sameColour(row.pixel(edge, 2), bar))
        ++edge;
    *watched = sameColour(bar, ground) ? 0 : edge;
    for (const int y : bareLines(row)) {
        for (int x = 0; x <= right; ++x) {
            const QRgb expected = x < *watched ? row.pixel(0, y) : row.pixel(right, y);
            if (!sameColour(row.pixel(x, y), expected))
                return QStringLiteral("%1 at %2,%3 where the row shows %4").arg(colourText(row.pixel(x, y))).arg(x).arg(y)
                    .arg(colourText(expected));
        }
    }
    if (*watched == 0)
        return {};
    const int lighter = qGray(bar) - qGray(ground);
    if (lighter <= 0 || lighter > 20)
        return QStringLiteral("watched part %1 is not a little lighter than the ground %2").arg(colourText(bar), colourText(ground));
    const auto hueOff = [](QRgb a, QRgb b) {
        return qAbs((qRed(a) - qGreen(a)) - (qRed(b) - qGreen(b))) > 2
            || qAbs((qBlue(a) - qGreen(a)) - (qBlue(b) - qGreen(b))) > 2;
    };
    if (hueOff(bar, ground))
        return QStringLiteral("watched part %1 is another colour than the ground %2").arg(colourText(bar), colourText(ground));
    for (const int y : {0, row.height() - 1}) {
        const int inGround = qGray(row.pixel(right, y)) - qGray(ground);
        const int inBar = qGray(row.pixel(0, y)) - qGray(bar);
        if (inGround == 0 || (inGround > 0) != (inBar > 0) || inBar == 0)
            return QStringLiteral("watched part's edge line %1 at y %2 is not the ground's %3 made lighter")
                .arg(colourText(row.pixel(0, y))).arg(y).arg(colourText(row.pixel(right, y)));
    }
    return {};
}
} // namespace

class TestApplicationUnderX : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void settingsButtonLooksTheSameAfterTheDrawerCloses_data();
    void settingsButtonLooksTheSameAfterTheDrawerCloses();
    void watchedShareOfARowIsNoHighlight_data();
    void watchedShareOfARowIsNoHighlight();
    void nextMovieOpensOnBlack_data();
    void nextMovieOpensOnBlack();

private:
    void openMovieList();
    void openHelperMovies();
    void playTheMovie(const QString &title = MovieFile);
    // From the row's actions: "Play movie with VLC".
    void playTheMovieWithVlc(const QString &title);
    void save(const QString &name);
    QWidget *window() const { return application_->window(); }
    HubController &hub() const { return HubController::sharedInstance(); }

    std::unique_ptr<TempDataRoot> root_;
    QTemporaryDir helperRoot_;
    std::unique_ptr<SampleHelper> helper_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestApplicationUnderX::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    root_ = std::make_unique<TempDataRoot>();
    QVERIFY(QDir().mkpath(Paths::documentsDir()));
    MediaMaker::ClipOptions clip;
    clip.seconds = 60;
    QString error;
    QVERIFY2(MediaMaker::makeClip(QDir(Paths::documentsDir()).filePath(MovieFile), clip, &error), qPrintable(error));
    // Long enough that a place a minute in is kept (the last 30 s count as the end).
    clip.seconds = 180;
    QVERIFY(helperRoot_.isValid());
    const QString helperFile = helperRoot_.filePath(QStringLiteral("Harbour.mkv"));
    QVERIFY2(MediaMaker::makeClip(helperFile, clip, &error), qPrintable(error));
    SampleHelper::Options options;
    options.password = Password;
    options.rootFolder = helperRoot_.path();
    options.jobsFolder = helperRoot_.filePath(QStringLiteral("jobs"));
    helper_ = std::make_unique<SampleHelper>(options);
    QVERIFY(helper_->start());
    MainRoad::saveHelperByAddress(QStringLiteral("127.0.0.1:%1").arg(helper_->port()), ComputerName);
    QVERIFY(MainRoad::queueOnHelper(helper_->baseUrl(), Password, helperFile, HelperMovie));
    // A returning user: the set-up help was offered on an earlier start.
    NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(window());
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void TestApplicationUnderX::cleanupTestCase()
{
    application_.reset();
    if (helper_)
        helper_->stop();
    helper_.reset();
    root_.reset();
}

void TestApplicationUnderX::cleanup()
{
    hub().hideDrawersAndPopovers();
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
    hub().showRemotesList();
    QTRY_COMPARE_WITH_TIMEOUT(hub().mainNavController()->viewControllers().size(), 1, ScreenTimeoutMs);
}

void TestApplicationUnderX::save(const QString &name)
{
    QVERIFY(XDriver::saveOnScreen(window(), name));
}

void TestApplicationUnderX::openMovieList()
{
    const QString source = QStringLiteral("Movies on this computer");
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(source) && UserDriver::onTop(UserDriver::cell(source)), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(UserDriver::cell(source)));
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(MovieFile) && UserDriver::onTop(UserDriver::cell(MovieFile)),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
}

// The helper's movies, logged in with real keys the first time, once its movie is made.
void TestApplicationUnderX::openHelperMovies()
{
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(ComputerName) && UserDriver::onTop(UserDriver::cell(ComputerName)),
                             ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(UserDriver::cell(ComputerName)));
    const auto ready = [] {
        auto *row = qobject_cast<MovieTableViewCell *>(UserDriver::cell(HelperMovie));
        return row && row->movie() && row->movie()->status() == Movie::StatusReady && UserDriver::onTop(row);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::passwordField() || ready(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    if (MainRoad::passwordField()) {
        QVERIFY(XDriver::clickAt(MainRoad::passwordField()));
        QVERIFY(XDriver::type(Password));
        QVERIFY(XDriver::key(QStringLiteral("Return")));
    }
    QTRY_VERIFY2_WITH_TIMEOUT(ready(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
}

void TestApplicationUnderX::playTheMovie(const QString &title)
{
    QVERIFY(XDriver::clickAt(UserDriver::cell(title)));
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::playingPicture(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
}

void TestApplicationUnderX::playTheMovieWithVlc(const QString &title)
{
    TableViewCell *row = UserDriver::cell(title);
    QVERIFY(row);
    auto *actionsButton = row->findChild<TableViewCellAccessory *>();
    QVERIFY(actionsButton && actionsButton->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(actionsButton), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(actionsButton));
    QTRY_VERIFY_WITH_TIMEOUT(MovieActionsViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
    const QString vlc = QStringLiteral("Play movie with VLC");
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(vlc) && UserDriver::onTop(UserDriver::cell(vlc)), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(UserDriver::cell(vlc)));
}

// The player's settings drawer opens from the top bar's settings button and closes with its Done
// button, which sits where that settings button is: the pointer comes to rest on it. It looks as it
// did before: its icon on the dark bar, with no light box around it.
void TestApplicationUnderX::settingsButtonLooksTheSameAfterTheDrawerCloses_data()
{
    addWindowSizes();
}

void TestApplicationUnderX::settingsButtonLooksTheSameAfterTheDrawerCloses()
{
    QFETCH(QSize, size);
    window()->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window()->size(), size, ScreenTimeoutMs);
    openMovieList();
    playTheMovie();
    auto *settings = window()->findChild<QAbstractButton *>(QStringLiteral("912-gears.png"));
    QVERIFY(settings);
    if (!settings->isVisible())
        QVERIFY(XDriver::clickAt(MainRoad::playingPicture())); // a click on the movie shows the controls
    QTRY_VERIFY_WITH_TIMEOUT(settings->isVisible() && UserDriver::onTop(settings), ScreenTimeoutMs);
    const double before = lightShareAround(XDriver::onScreen(settings), 32);

    QVERIFY(XDriver::clickAt(settings));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Right, ScreenTimeoutMs);
    QSNavigationController *drawer = hub().rightNavController();
    QVERIFY(drawer);
    QTRY_VERIFY_WITH_TIMEOUT(drawer->topViewController() && drawer->topViewController()->isAppeared(), ScreenTimeoutMs);
    auto *done = qobject_cast<Button *>(drawer->navigationBar()->rightWidget());
    QVERIFY(done);
    QCOMPARE(done->currentTitle(), QStringLiteral("Done"));
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(done), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(done));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(settings->isVisible() && UserDriver::onTop(settings), ScreenTimeoutMs);
    // The pointer rests on the button, as a person's does after closing the drawer.
    QVERIFY(XDriver::pointAt(settings));
    QTest::qWait(300);
    QVERIFY(settings->isVisible());
    const QImage after = XDriver::onScreen(settings);
    const double share = lightShareAround(after, 32);
    QVERIFY2(share <= before + 0.05, qPrintable(QStringLiteral("light around the icon: %1 before, %2 after")
                                                    .arg(before)
                                                    .arg(share)));
    save(QStringLiteral("UnderX-PlayerAfterSettings-") + QString(QTest::currentDataTag()));
}

// A movie row is drawn highlighted across its whole width or not at all. Before the helper's movie is
// played and after it was played a minute into it and the player left, the row is not highlighted:
// it is its ground, with a block from its left edge (the share watched) drawn in the same ground a
// little lighter, which no one takes for a highlight.
void TestApplicationUnderX::watchedShareOfARowIsNoHighlight_data()
{
    addWindowSizes();
}

void TestApplicationUnderX::watchedShareOfARowIsNoHighlight()
{
    QFETCH(QSize, size);
    window()->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window()->size(), size, ScreenTimeoutMs);
    openHelperMovies();
    // The row is looked up each time: the table is rebuilt, its cells handed out afresh, as the
    // helper's list comes in.
    const auto rowLooks = [] {
        auto *row = qobject_cast<MovieTableViewCell *>(UserDriver::cell(HelperMovie));
        if (!row || !row->movie() || !UserDriver::onTop(row))
            return QStringLiteral("the row is not shown");
        if (row->isHighlighted() || row->isSelected())
            return QStringLiteral("the row is highlighted");
        int watched = 0;
        const QString looks = restingLooks(XDriver::onScreen(row), &watched);
        const int share = int(row->movie()->percentageWatched() * row->width());
        if (looks.isEmpty() && qAbs(watched - share) > 2)
            return QStringLiteral("watched block %1 wide, %2 expected").arg(watched).arg(share);
        return looks;
    };
    QString looks;
    QTRY_VERIFY2_WITH_TIMEOUT((looks = rowLooks()).isEmpty(), qPrintable(looks), ScreenTimeoutMs);

    // Played a minute in (it goes on from where the last window left it) and left with Escape, the
    // player's Done (the button itself hides with the controls after a few seconds, whenever it
    // likes). The arrow key skips half a minute once the movie's time moves (a skip asked for while
    // it still loads is lost), each skip seen done before the next key and before leaving.
    playTheMovie(HelperMovie);
    VideoPictureWidget *picture = MainRoad::playingPicture();
    auto *elapsed = window()->findChild<QLabel *>(QStringLiteral("elapsed"));
    QVERIFY(picture && elapsed);
    QVERIFY(XDriver::clickAt(picture)); // the controls take the keys
    QTRY_VERIFY_WITH_TIMEOUT(secondsShown(elapsed->text()) >= 0, ScreenTimeoutMs);
    const int first = secondsShown(elapsed->text());
    QTRY_VERIFY2_WITH_TIMEOUT(secondsShown(elapsed->text()) > first, qPrintable(elapsed->text()), ScreenTimeoutMs);
    while (secondsShown(elapsed->text()) < 55) {
        const int before = secondsShown(elapsed->text());
        QVERIFY(XDriver::key(QStringLiteral("Right")));
        QTRY_VERIFY2_WITH_TIMEOUT(secondsShown(elapsed->text()) >= before + 25, qPrintable(elapsed->text()),
                                  ScreenTimeoutMs);
    }
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(HelperMovie) && UserDriver::onTop(UserDriver::cell(HelperMovie)),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    auto *row = qobject_cast<MovieTableViewCell *>(UserDriver::cell(HelperMovie));
    QVERIFY(row && row->movie());
    QVERIFY2(row->movie()->percentageWatched() >= 0.25, qPrintable(QString::number(row->movie()->percentageWatched())));
    QTRY_VERIFY2_WITH_TIMEOUT((looks = rowLooks()).isEmpty(), qPrintable(looks), ScreenTimeoutMs);
    save(QStringLiteral("UnderX-MovieListAfterPlayer-") + QString(QTest::currentDataTag()));
}

void TestApplicationUnderX::nextMovieOpensOnBlack_data()
{
    QTest::addColumn<bool>("vlc");
    QTest::addColumn<QSize>("size");
    QTest::newRow("platform-phone") << false << ScreenshotWriter::Phone;
    QTest::newRow("libvlc-tablet") << true << ScreenshotWriter::Tablet;
}

// This computer's movie played and left with Escape, then the helper's movie while the helper is
// slow to give its first files: until the helper's movie shows a picture of its own, the X server
// shows black where the picture goes, none of the last movie's picture. Read in a strip of the
// picture below the middle, left of the centre, where neither the controls nor the loading message
// lie and the clips show colour.
void TestApplicationUnderX::nextMovieOpensOnBlack()
{
    QFETCH(bool, vlc);
    QFETCH(QSize, size);
    window()->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window()->size(), size, ScreenTimeoutMs);
    const auto strip = [](QWidget *picture) {
        return QRect(picture->width() / 5, picture->height() * 56 / 100, picture->width() * 15 / 100,
                     picture->height() / 10);
    };
    openMovieList();
    if (vlc)
        playTheMovieWithVlc(MovieFile);
    else
        playTheMovie(MovieFile);
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::playingPicture(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    VideoPictureWidget *picture = MainRoad::playingPicture();
    QTRY_VERIFY_WITH_TIMEOUT(PictureCheck::litShare(XDriver::onScreen(picture), strip(picture)) > 0.1, ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(picture)); // the controls take the keys
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(!picture->isVisible(), ScreenTimeoutMs);

    helper_->setDelay(QStringLiteral("hls"), std::chrono::milliseconds(6000), 4);
    hub().showRemotesList();
    QTRY_COMPARE_WITH_TIMEOUT(hub().mainNavController()->viewControllers().size(), 1, ScreenTimeoutMs);
    openHelperMovies();
    const qint64 framesBefore = picture->framesPresented();
    const PaintCount painted(picture);
    if (vlc)
        playTheMovieWithVlc(HelperMovie);
    else
        playTheMovie(HelperMovie);
    QTRY_VERIFY_WITH_TIMEOUT(picture->isVisible() && painted.paints > 0, ScreenTimeoutMs);
    int looks = 0;
    QElapsedTimer looking;
    looking.start();
    while (picture->framesPresented() == framesBefore) {
        const QImage shown = XDriver::onScreen(picture);
        // What the X server showed before the helper's movie had a picture of its own.
        if (picture->framesPresented() != framesBefore)
            break;
        const double lit = PictureCheck::litShare(shown, strip(picture));
        QVERIFY2(lit == 0, qPrintable(QStringLiteral("%1 of the strip lit after %2 looks").arg(lit).arg(looks)));
        if (++looks == EnoughLooks)
            save(QStringLiteral("UnderX-PlayerOpening-") + QString(QTest::currentDataTag()));
        QTest::qWait(100);
        QVERIFY2(looks < 600, "the helper's movie showed no picture");
    }
    // Looked at the opening for a while: on two busy cores one look can take over a second.
    QVERIFY2(looks >= EnoughLooks && looking.elapsed() >= 1000,
             qPrintable(QStringLiteral("%1 looks in %2 ms").arg(looks).arg(looking.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(PictureCheck::litShare(XDriver::onScreen(picture), strip(picture)) > 0.1, ScreenTimeoutMs);
    helper_->clearFaults();
    QVERIFY(XDriver::clickAt(picture));
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(!picture->isVisible(), ScreenTimeoutMs);
}

QTEST_MAIN(TestApplicationUnderX)
#include "tst_ApplicationUnderX.moc"

// The real application on a real X server (Xvfb, no window manager), started in this process as the
// program starts it and used with the real pointer and keys (xdotool), as a person at the screen
// would: what only shows with real pointer events (hover, the pointer resting where a drawer
// closed) is seen here. Runs under tests/support/with-xvfb.sh.
#include "app/ReelcastApplication.h"
#include "fixtures/MediaMaker.h"
#include "foundation/NSUserDefaultsQS.h"
#include "platform/Paths.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableViewCell.h"
#include "player/VideoPictureWidget.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/MainRoad.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <memory>

namespace {
const QString MovieFile = QStringLiteral("Harbour clip.mp4");
constexpr int ScreenTimeoutMs = 30000;

bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Moves the real pointer over a point of the widget (its centre by default).
bool pointAt(QWidget *widget, QPoint at = QPoint(-1, -1))
{
    if (!widget)
        return false;
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    const QPoint global = widget->mapToGlobal(at);
    const bool moved = xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                                QString::number(global.y())});
    QTest::qWait(50);
    return moved;
}

// A real click of the left button there.
bool clickAt(QWidget *widget, QPoint at = QPoint(-1, -1))
{
    if (!pointAt(widget, at) || !xdotool({QStringLiteral("click"), QStringLiteral("1")}))
        return false;
    QTest::qWait(50);
    return true;
}

// What the X server shows of the widget now.
QImage onScreen(QWidget *widget)
{
    QWidget *window = widget->window();
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->screen()->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height()).toImage();
}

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

private:
    void openMovieList();
    void playTheMovie();
    void save(const QString &name);
    QWidget *window() const { return application_->window(); }
    HubController &hub() const { return HubController::sharedInstance(); }

    std::unique_ptr<TempDataRoot> root_;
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
    root_.reset();
}

void TestApplicationUnderX::cleanup()
{
    hub().hideDrawersAndPopovers();
    QTRY_COMPARE(hub().drawerController()->openSide(), DrawerController::Side::None);
    hub().showRemotesList();
    QTRY_COMPARE(hub().mainNavController()->viewControllers().size(), 1);
}

void TestApplicationUnderX::save(const QString &name)
{
    const QImage shown = onScreen(window());
    QVERIFY(!shown.isNull());
    QVERIFY(shown.save(QDir(ScreenshotWriter::folder()).filePath(name + QStringLiteral(".png"))));
}

void TestApplicationUnderX::openMovieList()
{
    const QString source = QStringLiteral("Movies on this computer");
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(source) && UserDriver::onTop(UserDriver::cell(source)), ScreenTimeoutMs);
    QVERIFY(clickAt(UserDriver::cell(source)));
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(MovieFile) && UserDriver::onTop(UserDriver::cell(MovieFile)),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
}

void TestApplicationUnderX::playTheMovie()
{
    QVERIFY(clickAt(UserDriver::cell(MovieFile)));
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::playingPicture(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
}

// The player's settings drawer opens from the top bar's settings button and closes with its Done
// button, which sits where that settings button is: the pointer comes to rest on it. It looks as it
// did before: its icon on the dark bar, with no light box around it.
void TestApplicationUnderX::settingsButtonLooksTheSameAfterTheDrawerCloses_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

void TestApplicationUnderX::settingsButtonLooksTheSameAfterTheDrawerCloses()
{
    QFETCH(QSize, size);
    window()->resize(size);
    QTRY_COMPARE(window()->size(), size);
    openMovieList();
    playTheMovie();
    auto *settings = window()->findChild<QAbstractButton *>(QStringLiteral("912-gears.png"));
    QVERIFY(settings);
    if (!settings->isVisible())
        QVERIFY(clickAt(MainRoad::playingPicture())); // a click on the movie shows the controls
    QTRY_VERIFY(settings->isVisible() && UserDriver::onTop(settings));
    const double before = lightShareAround(onScreen(settings), 32);

    QVERIFY(clickAt(settings));
    QTRY_COMPARE(hub().drawerController()->openSide(), DrawerController::Side::Right);
    QSNavigationController *drawer = hub().rightNavController();
    QVERIFY(drawer);
    QTRY_VERIFY(drawer->topViewController() && drawer->topViewController()->isAppeared());
    auto *done = qobject_cast<Button *>(drawer->navigationBar()->rightWidget());
    QVERIFY(done);
    QCOMPARE(done->currentTitle(), QStringLiteral("Done"));
    QTRY_VERIFY(UserDriver::onTop(done));
    QVERIFY(clickAt(done));
    QTRY_COMPARE(hub().drawerController()->openSide(), DrawerController::Side::None);
    QTRY_VERIFY(settings->isVisible() && UserDriver::onTop(settings));
    // The pointer rests on the button, as a person's does after closing the drawer.
    QVERIFY(pointAt(settings));
    QTest::qWait(300);
    QVERIFY(settings->isVisible());
    const QImage after = onScreen(settings);
    const double share = lightShareAround(after, 32);
    QVERIFY2(share <= before + 0.05, qPrintable(QStringLiteral("light around the icon: %1 before, %2 after")
                                                    .arg(before)
                                                    .arg(share)));
    save(QStringLiteral("UnderX-PlayerAfterSettings-") + QString(QTest::currentDataTag()));
}

QTEST_MAIN(TestApplicationUnderX)
#include "tst_ApplicationUnderX.moc"

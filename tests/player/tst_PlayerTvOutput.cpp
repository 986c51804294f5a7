#include "foundation/QSCloudDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "library/controller/WormholeManager.h"
#include "platform/ScreenList.h"
#include "platform/SettingsStore.h"
#include "player/BaseMovieAdaptor.h"
#include "player/BaseMovieVCHelper.h"
#include "player/BaseMovieViewController.h"
#include "platform/ui/ImageView.h"
#include "screens/style/ReelcastIcons.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/RecordingPlayableMovie.h"
#include "support/RecordingPlayerHost.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// The picture on a TV: the application runs on an offscreen desktop with a second screen, and
// the player moves its movie view there and back as the screen appears and the setting changes.
namespace {
class StillAdaptor final : public BaseMovieAdaptor
{
public:
    using BaseMovieAdaptor::BaseMovieAdaptor;
    double currentPlaybackTime() override { return 0; }
    void setCurrentPlaybackTime(double) override {}
    double duration() override { return 600; }
    void play() override {}
    void pause() override {}
    void stop() override {}
    bool isPlaying() override { return false; }
};

class TvScreen final : public BaseMovieViewController
{
public:
    // Owned by the screen, as the real players' views are.
    TvScreen()
        : picture(new QWidget)
    {
    }
    ~TvScreen() override { delete picture.data(); }
    QWidget *movieView() override { return picture; }
    BaseMovieAdaptor *getNewMovieAdaptor() override { return new StillAdaptor(this); }
    void appear()
    {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    }
    void disappear()
    {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
    QPointer<QWidget> picture;

protected:
    // With the controls, as the real players have them.
    void loadView() override
    {
        BaseMovieViewController::loadView();
        helper()->addCustomControls();
    }
};
} // namespace

class TestPlayerTvOutput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pictureMovesToTheTvAndBack();
    void screenGoesWhileThePictureIsOnTheTv();
    void unpluggedTvGivesThePictureBack();
    void overscanSetsTheTvWindowsMargins_data();
    void overscanSetsTheTvWindowsMargins();
    void backdropShowsWhileThePictureIsOnTheTv();

private:
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeScheduler> scheduler_;
    std::unique_ptr<RecordingPlayerHost> host_;
    std::unique_ptr<TvScreen> screen_;
};

void TestPlayerTvOutput::init()
{
    QCOMPARE(QGuiApplication::screens().size(), 2);
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    clock_ = std::make_unique<FakeClock>();
    scheduler_ = std::make_unique<FakeScheduler>(*clock_);
    host_ = std::make_unique<RecordingPlayerHost>();
    SettingsStore::standard().setBool(true, BaseMovieVCHelper::EnableTvOutKey);
    // The application's pictures, as it installs them at start-up.
    ReelcastIcons::install();
    screen_ = std::make_unique<TvScreen>();
    screen_->view();
    screen_->setMovieToPlay(
        std::make_shared<RecordingPlayableMovie>(QUrl(QStringLiteral("http://127.0.0.1/a.m3u8")), "Film"));
}

void TestPlayerTvOutput::cleanup()
{
    screen_.reset();
    ReelcastIcons::uninstall();
    host_.reset();
    scheduler_.reset();
    clock_.reset();
    WormholeManager::resetForTesting();
    QSGroupUserDefaults::resetForTesting();
    QSCloudDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void TestPlayerTvOutput::pictureMovesToTheTvAndBack()
{
    BaseMovieVCHelper *helper = screen_->helper();
    QScreen *tv = QGuiApplication::screens().at(1);
    screen_->appear();
    QVERIFY(helper->isShowingOnExternalScreen());
    QWidget *tvWindow = screen_->picture->window();
    QCOMPARE(tvWindow->screen(), tv);
    // The stored compensation (0 by default) keeps the picture inside the television's overscan.
    QCOMPARE(screen_->picture->geometry(), BaseMovieVCHelper::overscanRect(tv->geometry().size(), 0));

    // Shown again (around a full-screen advert, say): the same window, the same view.
    screen_->disappear();
    screen_->appear();
    QVERIFY(screen_->picture);
    QVERIFY(helper->isShowingOnExternalScreen());
    QCOMPARE(screen_->picture->window(), tvWindow);

    // TV output turned off: the view is back on the screen, visible, and the TV window is gone.
    SettingsStore::standard().setBool(false, BaseMovieVCHelper::EnableTvOutKey);
    screen_->disappear();
    screen_->appear();
    QVERIFY(!helper->isShowingOnExternalScreen());
    screen_->disappear();
    SettingsStore::standard().setBool(true, BaseMovieVCHelper::EnableTvOutKey);
    screen_->appear();
    QVERIFY(helper->isShowingOnExternalScreen());
    // Leaving the player (the end of play) takes the picture off the TV and the window away.
    QPointer<QWidget> window = screen_->picture->window();
    helper->playbackEnded();
    QVERIFY(!helper->isShowingOnExternalScreen());
    QVERIFY(!window);
    QCOMPARE(screen_->picture->window(), screen_->view()->window());
    screen_->disappear();
    SettingsStore::standard().setBool(false, BaseMovieVCHelper::EnableTvOutKey);
    screen_->appear();
    QVERIFY(screen_->picture);
    QVERIFY(!helper->isShowingOnExternalScreen());
    QCOMPARE(screen_->picture->window(), screen_->view()->window());
    QVERIFY(!screen_->picture->isHidden());
    screen_->disappear();
}

void TestPlayerTvOutput::screenGoesWhileThePictureIsOnTheTv()
{
    screen_->appear();
    QVERIFY(screen_->helper()->isShowingOnExternalScreen());
    QPointer<QWidget> picture = screen_->picture;
    screen_->disappear();
    // The screen deletes its own view; the TV window must not have deleted it first.
    screen_.reset();
    QVERIFY(!picture);
}

void TestPlayerTvOutput::unpluggedTvGivesThePictureBack()
{
    BaseMovieVCHelper *helper = screen_->helper();
    screen_->appear();
    QVERIFY(helper->isShowingOnExternalScreen());
    QPointer<QWidget> tvWindow = screen_->picture->window();

    // The TV goes while the movie plays: the picture is back in the screen, the TV window gone.
    ScreenList::sharedInstance().setScreens({QGuiApplication::primaryScreen()});
    QVERIFY(!helper->isShowingOnExternalScreen());
    QVERIFY(!tvWindow);
    QCOMPARE(screen_->picture->window(), screen_->view()->window());
    QVERIFY(!screen_->picture->isHidden());
    QCOMPARE(screen_->picture->parentWidget(), helper->movieContainer());

    // Plugged in again, the next appearance uses it.
    ScreenList::sharedInstance().useDesktopScreens();
    QVERIFY(!helper->isShowingOnExternalScreen());
    screen_->disappear();
    screen_->appear();
    QVERIFY(helper->isShowingOnExternalScreen());
    // A change that leaves the TV in place changes nothing.
    ScreenList::sharedInstance().setScreens(QGuiApplication::screens());
    QVERIFY(helper->isShowingOnExternalScreen());
    ScreenList::sharedInstance().useDesktopScreens();
    screen_->disappear();
}

void TestPlayerTvOutput::overscanSetsTheTvWindowsMargins_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRect>("picture");
    // The TV is 1280x720: 5 % of each side is 64 and 36 points.
    QTest::newRow("scale") << 0 << QRect(64, 36, 1152, 648);
    QTest::newRow("inset bounds") << 1 << QRect(64, 36, 1152, 648);
    QTest::newRow("none") << 2 << QRect(0, 0, 1280, 720);
}

void TestPlayerTvOutput::overscanSetsTheTvWindowsMargins()
{
    QFETCH(int, mode);
    QFETCH(QRect, picture);
    screen_->appear();
    QVERIFY(screen_->helper()->isShowingOnExternalScreen());
    QSCloudDefaults::setInteger(mode, BaseMovieVCHelper::OverscanCompensationKey);
    screen_->helper()->applyOverscanCompensation();
    QCOMPARE(screen_->picture->geometry(), picture);
    QCOMPARE(screen_->picture->window()->size(), QSize(1280, 720));
    // Shown again, the stored mode still holds.
    screen_->disappear();
    screen_->appear();
    QCOMPARE(screen_->picture->geometry(), picture);
    screen_->disappear();
    QSCloudDefaults::setInteger(0, BaseMovieVCHelper::OverscanCompensationKey);
}

void TestPlayerTvOutput::backdropShowsWhileThePictureIsOnTheTv()
{
    QWidget *view = screen_->view();
    view->resize(ScreenshotWriter::Phone);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    auto *backdrop = view->findChild<ImageView *>(BaseMovieVCHelper::ExternalBackupImage);
    QVERIFY(backdrop);
    QWidget *container = screen_->helper()->movieContainer();

    screen_->appear();
    QVERIFY(screen_->helper()->isShowingOnExternalScreen());
    // Where the picture was, the backdrop fills the movie area, under the controls.
    QTRY_VERIFY(backdrop->isVisible());
    QCOMPARE(backdrop->image().name(), BaseMovieVCHelper::ExternalBackupImage);
    QVERIFY(!backdrop->image().isNull());
    QCOMPARE(backdrop->contentMode(), ImageView::ContentMode::ScaleAspectFill);
    QTRY_COMPARE(backdrop->geometry(), container->rect());
    const QRectF drawn = backdrop->imageRect(backdrop->image());
    QVERIFY(drawn.contains(QRectF(backdrop->rect())));
    QWidget *controls = screen_->helper()->controlView();
    QVERIFY(controls->isVisible());
    QVERIFY(container->children().indexOf(controls) > container->children().indexOf(backdrop));
    // What a person sees of it: the middle of the backdrop shows its television, not black.
    const QImage shot = view->grab().toImage();
    const QPoint middle = backdrop->mapTo(view, backdrop->rect().center());
    bool lit = false;
    for (int dx = -40; dx <= 40 && !lit; ++dx)
        lit = qGray(shot.pixel(middle + QPoint(dx, 0))) > 60;
    QVERIFY(lit);
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(view, QStringLiteral("PlayerTvOutput-external")));

    // Back on the screen, the picture covers it again.
    SettingsStore::standard().setBool(false, BaseMovieVCHelper::EnableTvOutKey);
    screen_->disappear();
    screen_->appear();
    QVERIFY(!screen_->helper()->isShowingOnExternalScreen());
    QVERIFY(backdrop->isHidden());
    screen_->disappear();
}

int main(int argc, char **argv)
{
    // Two offscreen screens: the desktop and a TV beside it.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 800, "height": 600},
                             {"name": "tv", "x": 800, "y": 0, "width": 1280, "height": 720}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    QApplication app(argc, argv);
    TestPlayerTvOutput test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PlayerTvOutput.moc"

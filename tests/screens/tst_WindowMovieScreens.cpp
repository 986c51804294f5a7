#include "foundation/QSGroupUserDefaults.h"
#include "library/movies/StreamMovie.h"
#include "platform/SettingsStore.h"
#include "player/vlc/VLCMovieAdaptor.h"
#include "player/vlc/VLCMovieViewController.h"
#include "player/VideoPictureWidget.h"
#include "screens/WindowMovieScreens.h"
#include "support/TempDataRoot.h"

#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

// A movie asks for the libvlc player: it shows over the window's content, plays, and at its
// end the window's content is back.
class TestWindowMovieScreens : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void moviePlaysOverTheWindowAndLeaves();

private:
    QTemporaryDir dir_;
    std::unique_ptr<TempDataRoot> root_;
};

void TestWindowMovieScreens::initTestCase()
{
    QVERIFY(dir_.isValid());
    root_ = std::make_unique<TempDataRoot>();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(dir_.path());
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=10", "-t", "3",
                                            "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", "clip.mp4"});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);
}

void TestWindowMovieScreens::cleanupTestCase()
{
    VLCMovieViewController::resetSharedForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void TestWindowMovieScreens::moviePlaysOverTheWindowAndLeaves()
{
    QStackedWidget stack;
    auto *content = new QWidget(&stack);
    stack.addWidget(content);
    stack.resize(320, 240);
    stack.show();
    WindowMovieScreens screens(&stack);
    screens.install();
    QCOMPARE(MovieScreens::current(), &screens);
    QCOMPARE(PlayerHost::current(), &screens);

    auto movie = std::make_shared<StreamMovie>(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("clip.mp4"))),
                                               QStringLiteral("Clip"));
    QVERIFY(!screens.isPlayerShown(MovieScreens::Player::Vlc));
    movie->setPlayWithVLC(true);
    movie->configureAndPushMovieViewController();
    VLCMovieViewController *player = VLCMovieViewController::sharedInstance();
    QTRY_VERIFY(screens.isPlayerShown(MovieScreens::Player::Vlc));
    QCOMPARE(stack.currentWidget(), player->view());
    QCOMPARE(screens.playerParentDescription(MovieScreens::Player::Vlc), QString());
    QTRY_VERIFY_WITH_TIMEOUT(player->pictureView()->framesPresented() > 0, 15000);
    // Asking again while it plays changes nothing.
    movie->setPlayWithVLC(true);
    movie->configureAndPushMovieViewController();
    QCOMPARE(stack.count(), 2);

    QTRY_VERIFY_WITH_TIMEOUT(!screens.isPlayerShown(MovieScreens::Player::Vlc), 15000);
    QCOMPARE(stack.currentWidget(), content);
    QCOMPARE(stack.count(), 1);
}

QTEST_MAIN(TestWindowMovieScreens)
#include "tst_WindowMovieScreens.moc"

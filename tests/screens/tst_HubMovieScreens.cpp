/*
 * Runs the movie screens in the shell: a generated clip plays through the libvlc player on the
 * hub's main stack, and askForText shows an alert whose typed text comes back through a callback.
 * initTestCase creates the temporary folder, the data root and the group defaults, then runs
 * ffmpeg to write clip.mp4, which is what moviePlaysOnTheMainStackAndLeaves plays. cleanupTestCase
 * resets the hub, window, player, defaults and settings singletons before releasing the data root.
 */
#include "foundation/QSGroupUserDefaults.h"
#include "library/movies/StreamMovie.h"
#include "platform/SettingsStore.h"
#include "player/vlc/VLCMovieAdaptor.h"
#include "player/vlc/VLCMovieViewController.h"
#include "player/VideoPictureWidget.h"
#include "screens/shell/HubController.h"
#include "screens/shell/HubMovieScreens.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ModalPresenter.h"
#include "support/TempDataRoot.h"

#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// A movie asks for the libvlc player: it is pushed on the main stack, plays, and at its end the
// stack is back at its root; renaming asks for text in an alert.
class TestHubMovieScreens : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void moviePlaysOnTheMainStackAndLeaves();
    void askForTextAnswersTheTypedText();

private:
    // Holds clip.mp4 for the whole case; QTemporaryDir removes the folder when it is destroyed.
    QTemporaryDir dir_;
    std::unique_ptr<TempDataRoot> root_;
};

void TestHubMovieScreens::initTestCase()
{
    QVERIFY(dir_.isValid());
    root_ = std::make_unique<TempDataRoot>();
    QSGroupUserDefaults::resetForTesting();
    // Group defaults must exist under this id before any movie code reads them.
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(dir_.path());
    // ffmpeg must be on the path: it writes a 160 by 90 test pattern at 10 frames a second for 3
    // seconds, so 30 frames of H.264.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=10", "-t", "3",
                                            "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", "clip.mp4"});
    // Waits up to 60 seconds; a nonzero exit code fails the whole case.
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);
}

void TestHubMovieScreens::cleanupTestCase()
{
    HubController::resetForTesting();
    QSWindow::resetForTesting();
    VLCMovieViewController::resetSharedForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    // The data root goes last, after every singleton that might use it has been reset.
    root_.reset();
}

void TestHubMovieScreens::moviePlaysOnTheMainStackAndLeaves()
{
    QSWindow &window = QSWindow::sharedInstance();
    window.resize(375, 667);
    HubController &hub = HubController::sharedInstance();
    window.setRootScreen(hub.drawerController());
    window.makeKeyAndVisible();
    HubMovieScreens screens;
    // install makes these screens both the current MovieScreens and the current PlayerHost.
    screens.install();
    QCOMPARE(MovieScreens::current(), &screens);
    QCOMPARE(PlayerHost::current(), &screens);

    auto movie = std::make_shared<StreamMovie>(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("clip.mp4"))),
                                               QStringLiteral("Clip"));
    QVERIFY(!screens.isPlayerShown(MovieScreens::Player::Vlc));
    // Chooses the libvlc player; the push itself is asynchronous, hence the wait below.
    movie->setPlayWithVLC(true);
    movie->configureAndPushMovieViewController();
    VLCMovieViewController *player = VLCMovieViewController::sharedInstance();
    QTRY_VERIFY(screens.isPlayerShown(MovieScreens::Player::Vlc));
    QCOMPARE(hub.mainNavController()->topViewController(), player);
    // The player hides the bar while it is on top.
    QVERIFY(hub.mainNavController()->isNavigationBarHidden());
    QCOMPARE(screens.playerParentDescription(MovieScreens::Player::Vlc), QString("QSNavigationController"));
    // Waits up to 60 seconds until the picture view has presented at least one frame.
    QTRY_VERIFY_WITH_TIMEOUT(player->pictureView()->framesPresented() > 0, 60000);
    // Asking again while it plays changes nothing.
    movie->setPlayWithVLC(true);
    movie->configureAndPushMovieViewController();
    // Still [list, player]: the second request pushed nothing.
    QCOMPARE(hub.mainNavController()->count(), 2);

    // The 3-second clip ends and the player leaves by itself, with up to 15 seconds allowed.
    QTRY_VERIFY_WITH_TIMEOUT(!screens.isPlayerShown(MovieScreens::Player::Vlc), 15000);
    QCOMPARE(hub.mainNavController()->count(), 1);
    // The computers list is recorded "bar shown": the bar is back.
    QTRY_VERIFY(!hub.mainNavController()->isNavigationBarHidden());
}

void TestHubMovieScreens::askForTextAnswersTheTypedText()
{
    QSWindow &window = QSWindow::sharedInstance();
    window.resize(375, 667);
    window.makeKeyAndVisible();
    HubMovieScreens screens;
    QString answer;
    int answers = 0;
    // "Old name" fills the field both as its text and as its placeholder.
    screens.askForText("Rename", "New name", "Old name", "Cancel", "OK", [&](const QString &text) {
        answer = text;
        ++answers;
    });
    QCOMPARE(AlertView::visibleAlerts().size(), 1);
    AlertView *alert = AlertView::visibleAlerts().constFirst();
    QLineEdit *field = alert->textFieldAtIndex(0);
    QVERIFY(field);
    QCOMPARE(field->text(), QString("Old name"));
    QCOMPARE(field->placeholderText(), QString("Old name"));
    // Selecting everything first means the typed text replaces the old name instead of being
    // appended to it.
    field->selectAll();
    QTest::keyClicks(field, "New name");
    // Button 1 is OK, which answers with the field's text; button 0 is Cancel.
    QTest::mouseClick(alert->button(1), Qt::LeftButton);
    QTRY_COMPARE(answers, 1);
    QCOMPARE(answer, QString("New name"));

    // Cancel answers nothing.
    screens.askForText("Rename", "New name", "Old name", "Cancel", "OK", [&](const QString &) { ++answers; });
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    QTest::mouseClick(AlertView::visibleAlerts().constFirst()->button(0), Qt::LeftButton);
    QTRY_VERIFY(AlertView::visibleAlerts().isEmpty());
    // Cancel closed the alert without calling the callback, so the count stays at 1.
    QCOMPARE(answers, 1);
}

QTEST_MAIN(TestHubMovieScreens)
#include "tst_HubMovieScreens.moc"

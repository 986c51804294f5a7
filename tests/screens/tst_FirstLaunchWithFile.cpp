// The real application's very first launch, started in this process as the program starts it with a
// movie file handed in (as "reelcast FILE" or a double click in the file manager does): the movie
// comes first, playing with nothing over it; the set-up screen offered to a new user waits until the
// player has closed, then shows over the computers list, once.
#include "app/ReelcastApplication.h"
#include "fixtures/MediaMaker.h"
#include "foundation/NSUserDefaultsQS.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Label.h"
#include "player/BaseMovieViewController.h"
#include "player/VideoPictureWidget.h"
#include "screens/ListViewController.h"
#include "screens/SetupInstructionsVC.h"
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

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {
constexpr int ScreenTimeoutMs = 30000;
constexpr int PlaybackTimeoutMs = 60000;
const QString Welcome = QStringLiteral("Welcome to Reelcast");
const QString Skip = QStringLiteral("No thanks, skip this");
} // namespace

class TestFirstLaunchWithFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void movieComesFirstAndTheSetupScreenFollows();

private:
    HubController &hub() const { return HubController::sharedInstance(); }
    // The set-up screen presented over the drawer root, or null.
    Screen *setupShown() const;
    void save(const QString &name, const QSize &size);

    QTemporaryDir dir_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestFirstLaunchWithFile::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(SilentSound::routeToNull(dir_.path()));
    // The person's own file, somewhere outside the application's folders.
    const QString file = dir_.filePath(QStringLiteral("Holiday.mkv"));
    MediaMaker::ClipOptions clip;
    clip.seconds = 120;
    QString error;
    QVERIFY2(MediaMaker::makeClip(file, clip, &error), qPrintable(error));
    root_ = std::make_unique<TempDataRoot>();
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch({QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
    QVERIFY(application_->window());
    application_->window()->resize(ScreenshotWriter::Phone);
    QVERIFY(QTest::qWaitForWindowExposed(application_->window()));
}

void TestFirstLaunchWithFile::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    root_.reset();
}

Screen *TestFirstLaunchWithFile::setupShown() const
{
    Screen *presented = hub().drawerController()->presentedScreen();
    return qobject_cast<SetupInstructionsVC *>(presented) ? presented : nullptr;
}

void TestFirstLaunchWithFile::save(const QString &name, const QSize &size)
{
    QWidget *window = application_->window();
    window->resize(size);
    QTRY_COMPARE(window->size(), size);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const QString suffix = size == ScreenshotWriter::Phone ? QStringLiteral("phone") : QStringLiteral("tablet");
    QVERIFY(window->grab().save(QDir(ScreenshotWriter::folder()).filePath(name + QLatin1Char('-') + suffix + ".png")));
}

void TestFirstLaunchWithFile::movieComesFirstAndTheSetupScreenFollows()
{
    // The movie plays, on top, with no set-up screen anywhere; the list under it has already
    // appeared once, which is where a first launch offers the set-up help.
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::playingPicture(), qPrintable(UserDriver::shownTexts()), PlaybackTimeoutMs);
    VideoPictureWidget *picture = MainRoad::playingPicture();
    QTRY_VERIFY_WITH_TIMEOUT(picture->framesPresented() > 10, PlaybackTimeoutMs);
    // What shows at the movie's centre is the player's (its picture or its controls).
    Screen *player = hub().mainNavController()->topViewController();
    QVERIFY(qobject_cast<BaseMovieViewController *>(player));
    QWidget *window = application_->window();
    QWidget *atCentre = window->childAt(picture->mapTo(window, picture->rect().center()));
    QVERIFY2(atCentre && player->view()->isAncestorOf(atCentre), qPrintable(UserDriver::describe(atCentre)));
    QVERIFY2(!setupShown(), "the set-up screen is up while the movie plays");
    QVERIFY(!UserDriver::label(Welcome));
    QVERIFY(!UserDriver::cell(Skip));
    save(QStringLiteral("FirstLaunchMovie"), ScreenshotWriter::Phone);

    // The person closes the player (Escape, the player's Done): the set-up screen follows.
    QVERIFY(UserDriver::click(picture)); // the player takes the keys
    UserDriver::key(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!MainRoad::playingPicture(), ScreenTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(setupShown() && UserDriver::label(Welcome) && UserDriver::cell(Skip),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(Skip)), ScreenTimeoutMs);
    QVERIFY(qobject_cast<GroupTableViewCell *>(UserDriver::cell(Skip)));
    QCOMPARE(hub().mainNavController()->topViewController(), static_cast<Screen *>(&ListViewController::sharedInstance()));
    save(QStringLiteral("FirstLaunchSetup"), ScreenshotWriter::Phone);
    save(QStringLiteral("FirstLaunchSetup"), ScreenshotWriter::Tablet);

    // Skipped, it does not come back.
    QVERIFY(UserDriver::click(UserDriver::cell(Skip)));
    QTRY_VERIFY_WITH_TIMEOUT(!setupShown() && ListViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
    QVERIFY(SetupInstructionsVC::haveSeenSetupPage());
    hub().showSettings();
    QTRY_VERIFY_WITH_TIMEOUT(!ListViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
    hub().showRemotesList();
    QTRY_VERIFY_WITH_TIMEOUT(ListViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
    QCoreApplication::processEvents();
    QVERIFY(!setupShown());
}

QTEST_MAIN(TestFirstLaunchWithFile)
#include "tst_FirstLaunchWithFile.moc"

// The real application's very first launch, started in this process as the program starts it: the
// set-up screen offered to a new user is up when a movie file is handed over (a double click in the
// file manager, which a second launch hands to this one). The movie comes first, playing with nothing
// over it; the set-up screen steps aside and comes back once the player has closed, then never again.
#include "app/ReelcastApplication.h"
#include "fixtures/MediaMaker.h"
#include "platform/ui/Animations.h"
#include "player/BaseMovieViewController.h"
#include "player/VideoPictureWidget.h"
#include "screens/ListViewController.h"
#include "platform/ui/TableViewCell.h"
#include "screens/SetupInstructionsVC.h"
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

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {
constexpr int ScreenTimeoutMs = 30000;
constexpr int PlaybackTimeoutMs = 60000;
const QString Skip = QStringLiteral("No thanks, skip this");
} // namespace

class TestSetupOfferStepsAside : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void movieHandedOverComesFirst();

private:
    HubController &hub() const { return HubController::sharedInstance(); }
    bool setupShown() const { return qobject_cast<SetupInstructionsVC *>(hub().drawerController()->presentedScreen()); }

    QTemporaryDir dir_;
    QString file_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestSetupOfferStepsAside::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(SilentSound::routeToNull(dir_.path()));
    // The person's own file, somewhere outside the application's folders.
    file_ = dir_.filePath(QStringLiteral("Holiday.mkv"));
    MediaMaker::ClipOptions clip;
    clip.seconds = 120;
    QString error;
    QVERIFY2(MediaMaker::makeClip(file_, clip, &error), qPrintable(error));
    root_ = std::make_unique<TempDataRoot>();
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(application_->window());
    application_->window()->resize(ScreenshotWriter::Phone);
    QVERIFY(QTest::qWaitForWindowExposed(application_->window()));
}

void TestSetupOfferStepsAside::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    root_.reset();
}

void TestSetupOfferStepsAside::movieHandedOverComesFirst()
{
    QTRY_VERIFY2_WITH_TIMEOUT(setupShown() && UserDriver::onTop(UserDriver::cell(Skip)),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);

    // The file comes as a second launch hands it over.
    application_->open({QUrl::fromLocalFile(file_).toString(QUrl::FullyEncoded)});
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::playingPicture(), qPrintable(UserDriver::shownTexts()), PlaybackTimeoutMs);
    VideoPictureWidget *picture = MainRoad::playingPicture();
    QTRY_VERIFY_WITH_TIMEOUT(picture->framesPresented() > 10, PlaybackTimeoutMs);
    QVERIFY2(!setupShown(), "the set-up screen stays over the movie");
    QVERIFY(!UserDriver::cell(Skip));
    // What shows at the movie's centre is the player's (its picture or its controls).
    Screen *player = hub().mainNavController()->topViewController();
    QVERIFY(qobject_cast<BaseMovieViewController *>(player));
    QWidget *window = application_->window();
    QWidget *atCentre = window->childAt(picture->mapTo(window, picture->rect().center()));
    QVERIFY2(atCentre && player->view()->isAncestorOf(atCentre), qPrintable(UserDriver::describe(atCentre)));

    // Closed with Escape, the player gives way to the set-up screen again, over the computers list.
    QVERIFY(UserDriver::click(picture)); // the player takes the keys
    UserDriver::key(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!MainRoad::playingPicture(), ScreenTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(setupShown() && UserDriver::cell(Skip) && UserDriver::onTop(UserDriver::cell(Skip)),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QCOMPARE(hub().mainNavController()->topViewController(), static_cast<Screen *>(&ListViewController::sharedInstance()));

    // Skipped, it does not come back when the list shows again.
    QVERIFY(UserDriver::click(UserDriver::cell(Skip)));
    QTRY_VERIFY_WITH_TIMEOUT(!setupShown() && ListViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
    hub().showSettings();
    QTRY_VERIFY_WITH_TIMEOUT(!ListViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
    hub().showRemotesList();
    QTRY_VERIFY_WITH_TIMEOUT(ListViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
    QCoreApplication::processEvents();
    QVERIFY(!setupShown());
}

QTEST_MAIN(TestSetupOfferStepsAside)
#include "tst_SetupOfferStepsAside.moc"

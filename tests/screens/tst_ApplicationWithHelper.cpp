// The real application, started in this process as the program starts it, against the sample helper
// on loopback that the user saved by its address, used with the mouse and keys past the main road:
// a helper movie watched and left (the copies it paused go on), a Dropbox file picked from the
// folder browser, a copy the helper refuses after the play options closed, and the movie list
// after a return that asked for the unlock again.
#include "app/ReelcastApplication.h"
#include "fixtures/MediaMaker.h"
#include "fixtures/SampleHelper.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/controller/MovieController.h"
#include "library/downloads/DBDownloadManager.h"
#include "library/downloads/DownloadManager.h"
#include "library/movies/Movie.h"
#include "platform/AppLifecycle.h"
#include "platform/NotificationCenter.h"
#include "platform/SettingsStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "screens/AppController.h"
#include "screens/BrowseViewController.h"
#include "screens/ListViewController.h"
#include "screens/MovieListPoll.h"
#include "screens/MovieListViewController.h"
#include "screens/PlayViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationScreens.h"
#include "support/FakeClock.h"
#include "support/FileHostServer.h"
#include "support/MainRoad.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
const QString Password = QStringLiteral("helper-s3cret");
const QString ComputerName = QStringLiteral("Living Room");
constexpr int ScreenTimeoutMs = 30000;
// Conversion of a whole short clip and the player's start, on a busy machine.
constexpr int PlaybackTimeoutMs = 120000;

std::shared_ptr<Remote> currentRemote()
{
    return CentralAccessFactory::sharedFactory().currentRemote();
}

// The helper movie of that title, once the helper has converted all of it.
std::shared_ptr<Movie> readyMovie(const QString &title)
{
    const std::shared_ptr<Remote> remote = currentRemote();
    if (!remote)
        return nullptr;
    for (const auto &movie : remote->remoteMovies()) {
        auto listed = std::dynamic_pointer_cast<Movie>(movie);
        if (listed && listed->title() == title && listed->status() == Movie::StatusReady)
            return listed;
    }
    return nullptr;
}
} // namespace

class TestApplicationWithHelper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void copiesGoOnWhenTheListIsBackFromAHelperMovie();
    void dropboxPickFromTheBrowserLeavesTheBrowser();
    void copyRefusedAfterThePlayOptionsClosedIsShown();
    void listRefreshesAfterAReturnThatShowedTheComputers();

private:
    QSNavigationController *main() const { return HubController::sharedInstance().mainNavController(); }
    MovieListViewController &movieList() const { return MovieListViewController::sharedInstance(); }
    QString helperPath(const QString &name) const { return QDir(folders_->path()).filePath(QStringLiteral("root/") + name); }
    void chooseComputerAndLogIn();
    void openBrowser();
    void dismissAlert(const QString &title);

    std::unique_ptr<TempDataRoot> dataRoot_;
    std::unique_ptr<QTemporaryDir> folders_;
    std::unique_ptr<SampleHelper> helper_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestApplicationWithHelper::initTestCase()
{
    dataRoot_ = std::make_unique<TempDataRoot>();
    folders_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folders_->isValid());
    QVERIFY(QDir(folders_->path()).mkpath(QStringLiteral("root/Films")));
    QString error;
    MediaMaker::ClipOptions clip;
    clip.seconds = 60;
    for (const QString &name : {QStringLiteral("Films/Harbour.mkv"), QStringLiteral("Long walk.mkv")})
        QVERIFY2(MediaMaker::makeClip(helperPath(name), clip, &error), qPrintable(error));
    clip.seconds = 3;
    QVERIFY2(MediaMaker::makeClip(helperPath(QStringLiteral("short.mkv")), clip, &error), qPrintable(error));

    SampleHelper::Options options;
    options.password = Password;
    options.rootFolder = QDir(folders_->path()).filePath(QStringLiteral("root"));
    options.jobsFolder = QDir(folders_->path()).filePath(QStringLiteral("jobs"));
    helper_ = std::make_unique<SampleHelper>(options);
    QVERIFY(helper_->start());
    MainRoad::saveHelperByAddress(QStringLiteral("127.0.0.1:%1").arg(helper_->port()), ComputerName);

    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    // The application becomes active once the launch is over, not while it builds the first frame.
    bool launching = true;
    int activations = 0;
    const NotificationCenter::Token active = NotificationCenter::defaultCenter().addObserverForName(
        AppLifecycle::DidBecomeActiveNotification, nullptr, [&](const Notification &) {
            QVERIFY2(!launching, "active while launching");
            ++activations;
        });
    application_->launch();
    launching = false;
    QCOMPARE(activations, 0);
    QVERIFY(application_->window());
    application_->window()->resize(ScreenshotWriter::Tablet);
    QVERIFY(QTest::qWaitForWindowExposed(application_->window()));
    QTRY_COMPARE(activations, 1);
    NotificationCenter::defaultCenter().removeObserver(active);
    chooseComputerAndLogIn();
}

void TestApplicationWithHelper::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    if (helper_)
        helper_->stop();
    helper_.reset();
    folders_.reset();
    dataRoot_.reset();
}

void TestApplicationWithHelper::chooseComputerAndLogIn()
{
    QVERIFY2(UserDriver::skipSetupHelp(ComputerName, ScreenTimeoutMs), qPrintable(UserDriver::shownTexts()));
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(ComputerName)), qPrintable(UserDriver::shownTexts()),
                              ScreenTimeoutMs);
    QVERIFY(UserDriver::click(UserDriver::cell(ComputerName)));
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::passwordField(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(UserDriver::click(MainRoad::passwordField()));
    UserDriver::type(Password, true);
    QTRY_VERIFY2_WITH_TIMEOUT(!MainRoad::passwordField() && UserDriver::button(QStringLiteral("Add a movie")),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
}

void TestApplicationWithHelper::openBrowser()
{
    QTRY_VERIFY(UserDriver::onTop(UserDriver::button(QStringLiteral("Add a movie"))));
    QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Add a movie"))));
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(QStringLiteral("Films")), qPrintable(UserDriver::shownTexts()),
                              ScreenTimeoutMs);
}

void TestApplicationWithHelper::dismissAlert(const QString &title)
{
    AlertView *alert = UserDriver::alert(title);
    QVERIFY(alert);
    QVERIFY(UserDriver::click(alert->button(0)));
    QTRY_VERIFY(!UserDriver::alert(title));
}

// A helper movie pauses the one-at-a-time copies while it plays; back on the movie list they go on.
void TestApplicationWithHelper::copiesGoOnWhenTheListIsBackFromAHelperMovie()
{
    const QString title = QStringLiteral("Long walk");
    QVERIFY(MainRoad::queueOnHelper(helper_->baseUrl(), Password, helperPath(QStringLiteral("Long walk.mkv")), title));
    QTRY_VERIFY2_WITH_TIMEOUT(readyMovie(title) && UserDriver::cell(title), qPrintable(UserDriver::shownTexts()),
                              PlaybackTimeoutMs);
    QVERIFY(!DownloadManager::sharedDM().paused());
    QVERIFY(UserDriver::click(UserDriver::cell(title)));
    QTRY_VERIFY_WITH_TIMEOUT(DownloadManager::sharedDM().paused(), PlaybackTimeoutMs);
    QVERIFY(main()->topViewController() != &movieList());
    // Escape leaves the player.
    UserDriver::key(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(movieList().isAppeared(), ScreenTimeoutMs);
    QVERIFY(!DownloadManager::sharedDM().paused());
}

// The browser's Dropbox button: the link asked for is picked, the browser goes, and the user is
// told over the movie list that the file downloads.
void TestApplicationWithHelper::dropboxPickFromTheBrowserLeavesTheBrowser()
{
    FileHostServer host;
    host.setFile("/films/Trip.mkv", {QByteArray(50000, 'x')});
    openBrowser();
    BrowseViewController &browser = BrowseViewController::sharedInstance();
    QTRY_VERIFY(browser.isAppeared());
    QWidget *dropbox = nullptr;
    for (BarButtonItem *item : browser.toolbar()->items())
        if (item->image().name() == QLatin1String("207-dropbox.png"))
            dropbox = browser.toolbar()->widgetForItem(item);
    QVERIFY(UserDriver::click(dropbox));
    const QString ask = QStringLiteral("Open from Dropbox");
    QTRY_VERIFY(UserDriver::alert(ask));
    QVERIFY(UserDriver::click(UserDriver::alert(ask)->textFieldAtIndex(0)));
    UserDriver::type(host.url(QStringLiteral("/films/Trip.mkv")).toString());
    QVERIFY(UserDriver::click(UserDriver::alert(ask)->button(1)));

    const QString told = QStringLiteral("Your movie is downloading");
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::alert(told), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(!browser.isAppeared());
    QVERIFY(!browser.view()->isVisible());
    QVERIFY(movieList().isAppeared());
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(application_->window(), QStringLiteral("App-DropboxFromBrowser")));
    dismissAlert(told);
    QTRY_VERIFY_WITH_TIMEOUT(DBDownloadManager::sharedInstance().existingMovies().isEmpty(), ScreenTimeoutMs);
}

// "Copy to" closes the play options at once; the helper's refusal comes later and still reaches
// the user, over the movie list.
void TestApplicationWithHelper::copyRefusedAfterThePlayOptionsClosedIsShown()
{
    openBrowser();
    QVERIFY(UserDriver::click(UserDriver::cell(QStringLiteral("Films"))));
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(QStringLiteral("Harbour.mkv")), qPrintable(UserDriver::shownTexts()),
                              ScreenTimeoutMs);
    QVERIFY(UserDriver::click(UserDriver::cell(QStringLiteral("Harbour.mkv"))));
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::button(QStringLiteral("Watch!")), qPrintable(UserDriver::shownTexts()),
                              ScreenTimeoutMs);
    Button *copy = nullptr;
    for (Button *button : UserDriver::shown<Button>())
        if (button->currentTitle().startsWith(QLatin1String("Copy to ")))
            copy = button;
    QVERIFY(copy);
    // The file goes from the helper's folder while the user chooses.
    QVERIFY(QFile::remove(helperPath(QStringLiteral("Films/Harbour.mkv"))));
    QVERIFY(UserDriver::click(copy));

    const QString refused = QStringLiteral("Unable to create video...");
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::alert(refused), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QCOMPARE(UserDriver::alert(refused)->message(), QStringLiteral("File not found"));
    QVERIFY(!PlayViewController::sharedInstance().isAppeared());
    QVERIFY(movieList().isAppeared());
    dismissAlert(refused);
}

// Back after more than an hour with the unlock asked for, the computers list comes up before the
// application announces the foreground. Chosen again, the movie list refreshes as ever.
void TestApplicationWithHelper::listRefreshesAfterAReturnThatShowedTheComputers()
{
    QSCloudDefaults::setBool(true, AppController::SavePasswordsKey);
    SettingsStore::standard().setObject(true, AppController::RequireTouchIdKey);
    QTRY_VERIFY(movieList().isAppeared());
    FakeClock clock(QDateTime::currentDateTimeUtc());
    QWidget *window = application_->window();
    window->showMinimized();
    // The window system reports the change back as an event of its own: taken while still away.
    QCoreApplication::processEvents();
    QCOMPARE(AppLifecycle::applicationState(), AppLifecycle::State::Background);
    QVERIFY(!movieList().refreshTimerRunning());
    clock.advance((AppController::ReauthSeconds + 60) * 1000);
    window->showNormal();
    QCoreApplication::processEvents();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE(main()->topViewController(), static_cast<Screen *>(&ListViewController::sharedInstance()));

    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(ComputerName)), qPrintable(UserDriver::shownTexts()),
                              ScreenTimeoutMs);
    QVERIFY(UserDriver::click(UserDriver::cell(ComputerName)));
    QTRY_VERIFY_WITH_TIMEOUT(movieList().isAppeared(), ScreenTimeoutMs);
    // The list asked for on appearing has come; what the helper lists from now on comes with the
    // 2 s refresh.
    const std::shared_ptr<Remote> remote = currentRemote();
    QVERIFY(remote);
    QTRY_VERIFY_WITH_TIMEOUT(!MovieListPoll::requestInFlight(*remote), ScreenTimeoutMs);
    const QString added = QStringLiteral("Added after the return");
    QVERIFY(!UserDriver::cell(added));
    QVERIFY(MainRoad::queueOnHelper(helper_->baseUrl(), Password, helperPath(QStringLiteral("short.mkv")), added));
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(added), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
}

QTEST_MAIN(TestApplicationWithHelper)
#include "tst_ApplicationWithHelper.moc"

// The Touch ID lock on the real application, started in this process as the program starts it,
// with a stand-in fprintd on a private system bus and the test as the finger: the settings row
// that only a reader brings, turning the lock on and off, the computers list that opens a
// computer only on a match, and the return after more than an hour that brings the lock back.
#include "app/ReelcastApplication.h"
#include "foundation/ClassyTable.h"
#include "foundation/FingerprintUnlock.h"
#include "foundation/LAContextQS.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/controller/MovieController.h"
#include "platform/AppLifecycle.h"
#include "platform/Paths.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarItemButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableViewCell.h"
#include "screens/AppController.h"
#include "screens/ListViewController.h"
#include "screens/MovieListViewController.h"
#include "screens/SettingsViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/FakeClock.h"
#include "support/FakeFprintdProcess.h"
#include "support/KeyringSession.h"
#include "support/MovieSideHubScreens.h"
#include "support/PrivateSystemBus.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>

namespace {
// The texts the application shows, and the defaults key it keeps the lock setting under; the
// checks compare against them exactly.
const QString LockRow = QStringLiteral("Lock app with Touch ID");
const QString LockKey = QStringLiteral("QSRequireTouchIdAuth");
const QString ConfirmReason = QStringLiteral("Please confirm your ID");
const QString WatchReason = QStringLiteral("Please authenticate to watch videos");
const QString Failed = QStringLiteral("Touch ID failed");
} // namespace

// The application is launched once for every test function; each test sets up the fprintd service
// with serviceWith and the lock setting, and cleanup returns to the computers list with no alerts,
// no service, the setting removed and the phone size.
class TestFingerprintLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void lockRowOnlyWithAReader_data();
    void lockRowOnlyWithAReader();
    void lockChangesOnlyOnAMatch();
    void computerOpensOnlyOnAMatch_data();
    void computerOpensOnlyOnAMatch();
    void withoutAReaderAComputerOpensAtOnce();
    void returnAfterMoreThanAnHourLocks_data();
    void returnAfterMoreThanAnHourLocks();
    void screenshots();

private:
    SettingsViewController &settings() const { return SettingsViewController::sharedInstance(); }
    QSNavigationController *main() const { return HubController::sharedInstance().mainNavController(); }
    QString localComputer() const { return MovieController::titleForLocalMovies(); }
    // The stand-in service with these options (or none), and the application's answer to match.
    void serviceWith(const std::optional<FakeFprintdProcess::Options> &options);
    void openSettings();
    void leaveSettings();
    // Taps, then waits for the prompt of a verification and for the reader to be verifying.
    AlertView *verifying(const std::function<bool()> &tap, const QString &reason);
    // The local computer's row is the cell titled with the local movies title.
    bool tapLocalComputer() { return UserDriver::click(UserDriver::cell(localComputer())); }
    bool tapLockRow() { return TableReading::tapRow(settings().table(), LockRow); }
    // The one alert up now, whose button is pressed.
    void answerAlert(const QString &title, const QString &message, const QString &button);
    bool lockChecked();
    // The computers list is the root of the main navigation stack, so a stack of one means nothing
    // has been opened on top.
    bool onComputersList() const { return main()->viewControllers().size() == 1; }
    bool onMovieList() const { return main()->topViewController() == &MovieListViewController::sharedInstance(); }

    // Created first and reset last in cleanupTestCase, the reverse of the order of creation.
    std::unique_ptr<PrivateSystemBus> bus_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<ReelcastApplication> application_;
    std::unique_ptr<FakeFprintdProcess> fake_;
    // These counters are filled by observers added in initTestCase and are read as the change
    // across a step, never as totals.
    int stops_ = 0;       // playback stop requests
    int backgrounds_ = 0; // entries into the background
    int actives_ = 0;     // activations
};

void TestFingerprintLock::initTestCase()
{
    // Before the application reaches for either bus.
    KeyringSession::prepare();
    bus_ = std::make_unique<PrivateSystemBus>();
    QVERIFY2(bus_->isRunning(), qPrintable(bus_->error()));
    root_ = std::make_unique<TempDataRoot>();
    // A returning user with one movie on the device: the computers list offers it as a computer.
    NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    QDir().mkpath(Paths::documentsDir());
    QFile movie(QDir(Paths::documentsDir()).filePath(QStringLiteral("Holiday.mp4")));
    // A 1024-byte file is enough for the documents folder to show as a local computer.
    QVERIFY(movie.open(QIODevice::WriteOnly) && movie.resize(1024));
    movie.close();
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    // Phone size is the size every test function starts from; cleanup sets it back after
    // screenshots changes it.
    application_->window()->resize(ScreenshotWriter::Phone);
    QVERIFY(QTest::qWaitForWindowExposed(application_->window()));
    QTRY_VERIFY(UserDriver::cell(localComputer()));
    QVERIFY(FingerprintUnlock::current());
    // Waits until the first look for a reader has been answered, so no test starts while the
    // application is still asking.
    QTRY_VERIFY(FingerprintUnlock::current()->hasAnswered());
    NSNotificationCenterQS::addObserverOwnedBy(this, AppController::StopPlaybackNotification,
                                               [this](const Notification &) { ++stops_; });
    NSNotificationCenterQS::addObserverOwnedBy(this, AppLifecycle::DidEnterBackgroundNotification,
                                               [this](const Notification &) { ++backgrounds_; });
    NSNotificationCenterQS::addObserverOwnedBy(this, AppLifecycle::DidBecomeActiveNotification,
                                               [this](const Notification &) { ++actives_; });
}

void TestFingerprintLock::cleanupTestCase()
{
    // The application leaves the movie list and the library to the end of the process, after the
    // main loop: the movies they hold would be released on a loop that never runs again.
    MovieListViewController::resetForTesting();
    MovieController::sharedInstance().waitForRescans();
    // Lets queued events run after the rescans finish and before the library is reset.
    QTest::qWait(50);
    MovieController::resetForTesting();
    application_.reset();
    fake_.reset();
    root_.reset();
    bus_.reset();
}

void TestFingerprintLock::cleanup()
{
    // Open alerts are dismissed first, so later test functions start with none showing.
    for (AlertView *alert : AlertView::visibleAlerts())
        alert->dismiss(false);
    fake_.reset();
    HubController::sharedInstance().showRemotesList();
    QTRY_VERIFY(onComputersList());
    // Removing the key turns the lock off for the next test function.
    NSUserDefaultsQS::removeObjectForKey(LockKey);
    application_->window()->resize(ScreenshotWriter::Phone);
}

void TestFingerprintLock::serviceWith(const std::optional<FakeFprintdProcess::Options> &options)
{
    // The old service is stopped before a new one starts, so only one answers on the bus.
    fake_.reset();
    if (options) {
        fake_ = std::make_unique<FakeFprintdProcess>(*options);
        QVERIFY(fake_->start());
    }
    // Looked for again as the settings screen does each time it appears.
    LAContextQS::lookForReader();
    // Touch ID counts as supported only with a service, a reader and at least one enrolled finger:
    // Options{true, {}, {}} has a reader but no fingers, so it gives false.
    const bool expected = options && options->reader && !options->fingers.isEmpty();
    // QTRY because the application's answer arrives later, after it asks the bus.
    QTRY_COMPARE(LAContextQS::supportsTouchId(), expected);
}

void TestFingerprintLock::openSettings()
{
    // Waits until the Settings cell is both present and on top, so the click lands on it and not
    // on a covering widget.
    QTRY_VERIFY(UserDriver::cell(QStringLiteral("Settings")) && UserDriver::onTop(UserDriver::cell(QStringLiteral("Settings"))));
    QVERIFY(UserDriver::click(UserDriver::cell(QStringLiteral("Settings"))));
    // On failure the message lists the texts on screen.
    QTRY_VERIFY2(settings().isAppeared(), qPrintable(UserDriver::shownTexts()));
}

// The back button, as a person leaves the screen.
void TestFingerprintLock::leaveSettings()
{
    auto *back = qobject_cast<BarItemButton *>(main()->navigationBar()->leftWidget());
    QVERIFY(back);
    QTRY_VERIFY(UserDriver::onTop(back));
    QVERIFY(UserDriver::click(back));
    QTRY_VERIFY(!settings().isAppeared());
}

AlertView *TestFingerprintLock::verifying(const std::function<bool()> &tap, const QString &reason)
{
    // Counts the calls made before the tap, so only calls caused by this tap are searched.
    const qsizetype before = fake_->calls().size();
    if (!tap())
        return nullptr;
    const auto up = [reason]() -> AlertView * {
        const QList<AlertView *> alerts = AlertView::visibleAlerts();
        return alerts.size() == 1 && alerts.constFirst()->title() == reason ? alerts.constFirst() : nullptr;
    };
    // Up to 20 seconds for exactly one alert with the given title and a "VerifyStart any" call;
    // returns nullptr if the tap fails or the wait runs out.
    const bool started = QTest::qWaitFor(
        [&] { return up() && fake_->calls().mid(before).contains(QStringLiteral("VerifyStart any")); }, 20000);
    return started ? up() : nullptr;
}

void TestFingerprintLock::answerAlert(const QString &title, const QString &message, const QString &button)
{
    // Once the prompt has gone.
    QTRY_VERIFY(AlertView::visibleAlerts().size() == 1 && AlertView::visibleAlerts().constFirst()->title() == title);
    // Checks exactly one alert with this title, this message and a single button, presses that
    // button, and waits until no alert is left.
    AlertView *alert = AlertView::visibleAlerts().constFirst();
    QCOMPARE(alert->message(), message);
    QCOMPARE(alert->buttonTitles(), QStringList{button});
    QVERIFY(UserDriver::click(alert->button(0)));
    QTRY_VERIFY(AlertView::visibleAlerts().isEmpty());
}

bool TestFingerprintLock::lockChecked()
{
    TableViewCell *row = TableReading::cellTitled(settings().table(), LockRow);
    // False also when the row is missing from the table.
    return row && row->accessoryType() == TableViewCell::AccessoryType::Checkmark;
}

void TestFingerprintLock::lockRowOnlyWithAReader_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("row");
    QTest::newRow("reader with prints") << "reader" << true;
    QTest::newRow("reader without prints") << "no prints" << false;
    QTest::newRow("no reader") << "no reader" << false;
    QTest::newRow("no service") << "none" << false;
}

void TestFingerprintLock::lockRowOnlyWithAReader()
{
    QFETCH(QString, service);
    QFETCH(bool, row);
    if (service == QLatin1String("reader"))
        serviceWith(FakeFprintdProcess::Options{});
    else if (service == QLatin1String("no prints"))
        serviceWith(FakeFprintdProcess::Options{true, {}, {}});
    else if (service == QLatin1String("no reader"))
        serviceWith(FakeFprintdProcess::Options{false, {}, {}});
    else
        serviceWith(std::nullopt);
    openSettings();
    const QStringList titles = TableReading::rowTitles(settings().table());
    const qsizetype passwords = titles.indexOf(QStringLiteral("Save passwords"));
    QVERIFY(passwords >= 0);
    if (row) {
        // With a reader, the lock row comes right after "Save passwords" and right before
        // "Anonymous Statistics".
        QCOMPARE(titles.value(passwords + 1), LockRow);
        QCOMPARE(titles.value(passwords + 2), QStringLiteral("Anonymous Statistics"));
        TableViewCell *cell = TableReading::cellTitled(settings().table(), LockRow);
        QCOMPARE(cell->accessoryType(), TableViewCell::AccessoryType::None); // unchecked: off by default
        QVERIFY(cell->detailTextLabel()->text().isEmpty());
    } else {
        QVERIFY(!titles.contains(LockRow));
        // Without one, "Anonymous Statistics" follows "Save passwords" directly.
        QCOMPARE(titles.value(passwords + 1), QStringLiteral("Anonymous Statistics"));
    }
    leaveSettings();
}

void TestFingerprintLock::lockChangesOnlyOnAMatch()
{
    serviceWith(FakeFprintdProcess::Options{});
    openSettings();
    QVERIFY(!lockChecked());
    const auto tapLock = [this] { return tapLockRow(); };

    // No match: the setting stays off, and the alert says so.
    AlertView *prompt = verifying(tapLock, ConfirmReason);
    QVERIFY(prompt);
    QCOMPARE(prompt->message(), QStringLiteral("Touch the fingerprint reader"));
    QCOMPARE(prompt->buttonTitles(), QStringList{"Cancel"});
    // A failed match closes the prompt and shows the Failed alert with no message and a single
    // "Ok" button.
    fake_->sendStatus(QStringLiteral("verify-no-match"), true);
    answerAlert(Failed, QString(), QStringLiteral("Ok"));
    QVERIFY(!NSUserDefaultsQS::boolForKey(LockKey));
    QVERIFY(!lockChecked());

    // Cancelled at the prompt: the same.
    const qsizetype before = fake_->calls().size();
    prompt = verifying(tapLock, ConfirmReason);
    QVERIFY(prompt);
    QVERIFY(UserDriver::click(prompt->button(0)));
    answerAlert(Failed, QString(), QStringLiteral("Ok"));
    QVERIFY(!NSUserDefaultsQS::boolForKey(LockKey));
    QTRY_COMPARE(fake_->calls().mid(before),
                 (QStringList{"GetDefaultDevice", "Claim ''", "VerifyStart any", "VerifyStop", "Release"}));

    // A match turns it on, and another one off again.
    for (const bool on : {true, false}) {
        QVERIFY(verifying(tapLock, ConfirmReason));
        fake_->sendStatus(QStringLiteral("verify-match"), true);
        QTRY_COMPARE(NSUserDefaultsQS::boolForKey(LockKey), on);
        QTRY_COMPARE(lockChecked(), on);
        QVERIFY(AlertView::visibleAlerts().isEmpty());
    }
    leaveSettings();
}

void TestFingerprintLock::computerOpensOnlyOnAMatch_data()
{
    QTest::addColumn<QString>("finger"); // the first try: a status sent, "cancel" or "service gone"
    // Whether the reader still answers after the first try; it does not once the service has quit.
    QTest::addColumn<bool>("readerAfter");
    QTest::newRow("no match") << "verify-no-match" << true;
    QTest::newRow("cancelled") << "cancel" << true;
    QTest::newRow("service gone mid-verify") << "service gone" << false;
}

void TestFingerprintLock::computerOpensOnlyOnAMatch()
{
    QFETCH(QString, finger);
    QFETCH(bool, readerAfter);
    serviceWith(FakeFprintdProcess::Options{});
    // The lock is on, and the current remote is cleared so that any computer chosen afterwards
    // shows up.
    NSUserDefaultsQS::setBool(true, LockKey);
    auto &factory = CentralAccessFactory::sharedFactory();
    factory.setCurrentRemote(nullptr);

    const auto tapComputer = [this] { return tapLocalComputer(); };
    AlertView *prompt = verifying(tapComputer, WatchReason);
    QVERIFY(prompt);
    if (finger == QLatin1String("cancel"))
        QVERIFY(UserDriver::click(prompt->button(0)));
    else if (finger == QLatin1String("service gone"))
        fake_->quit();
    else
        fake_->sendStatus(finger, true);
    // All three kinds of first try end in the same alert, and nothing is opened.
    answerAlert(Failed, QStringLiteral("You must unlock to watch videos"), QStringLiteral("Ok"));
    // Nothing chosen.
    QVERIFY(onComputersList());
    QVERIFY(!factory.currentRemote());

    if (!readerAfter) {
        // Nobody answers for the reader now: the lock lets the user in without a prompt.
        QTRY_VERIFY(!LAContextQS::supportsTouchId());
        QVERIFY(UserDriver::click(UserDriver::cell(localComputer())));
        QTRY_VERIFY(onMovieList());
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        QCOMPARE(factory.currentRemote(), factory.localRemote());
        return;
    }
    QVERIFY(verifying(tapComputer, WatchReason));
    fake_->sendStatus(QStringLiteral("verify-match"), true);
    QTRY_VERIFY(onMovieList());
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    QCOMPARE(factory.currentRemote(), factory.localRemote());
}

void TestFingerprintLock::withoutAReaderAComputerOpensAtOnce()
{
    serviceWith(FakeFprintdProcess::Options{false, {}, {}});
    NSUserDefaultsQS::setBool(true, LockKey);
    QVERIFY(UserDriver::click(UserDriver::cell(localComputer())));
    QTRY_VERIFY(onMovieList());
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    // With no reader the device is never claimed, although the lock setting is on.
    QVERIFY(!fake_->calls().contains(QStringLiteral("Claim ''")));
}

void TestFingerprintLock::returnAfterMoreThanAnHourLocks_data()
{
    QTest::addColumn<qint64>("awayMs");
    QTest::addColumn<bool>("locked");
    // Exactly one hour away does not lock, while one hour and one second does, so only longer
    // absences lock.
    QTest::newRow("an hour") << qint64(3'600'000) << false;
    QTest::newRow("an hour and a second") << qint64(3'601'000) << true;
}

void TestFingerprintLock::returnAfterMoreThanAnHourLocks()
{
    QFETCH(qint64, awayMs);
    QFETCH(bool, locked);
    // Lets the test move time forward by awayMs while the window is minimised, without waiting.
    FakeClock clock;
    serviceWith(FakeFprintdProcess::Options{});
    NSUserDefaultsQS::setBool(true, LockKey);
    const auto tapComputer = [this] { return tapLocalComputer(); };

    // In through the lock.
    QVERIFY(verifying(tapComputer, WatchReason));
    fake_->sendStatus(QStringLiteral("verify-match"), true);
    QTRY_VERIFY(onMovieList());

    // Away, and back: the window minimised and restored.
    const int stops = stops_;
    const int backgrounds = backgrounds_;
    const int actives = actives_;
    QWidget *window = application_->window();
    // Minimising sends the background notification, and restoring below sends the activation one.
    window->setWindowState(Qt::WindowMinimized);
    QTRY_COMPARE(backgrounds_, backgrounds + 1);
    clock.advance(awayMs);
    window->setWindowState(Qt::WindowNoState);
    QTRY_COMPARE(actives_, actives + 1);
    // Not locked: still on the movie list, and no stop request was sent.
    if (!locked) {
        QVERIFY(onMovieList());
        QCOMPARE(stops_, stops);
        return;
    }
    // Locked: back on the computers list with exactly one stop request.
    QTRY_VERIFY(onComputersList());
    QCOMPARE(stops_, stops + 1);

    // The way back in is through the reader again.
    AlertView *prompt = verifying(tapComputer, WatchReason);
    QVERIFY(prompt);
    fake_->sendStatus(QStringLiteral("verify-no-match"), true);
    answerAlert(Failed, QStringLiteral("You must unlock to watch videos"), QStringLiteral("Ok"));
    // A failed match keeps the user on the computers list; only a later match opens the movie
    // list.
    QVERIFY(onComputersList());
    QVERIFY(verifying(tapComputer, WatchReason));
    fake_->sendStatus(QStringLiteral("verify-match"), true);
    QTRY_VERIFY(onMovieList());
}

void TestFingerprintLock::screenshots()
{
    serviceWith(FakeFprintdProcess::Options{});
    // The setting is on, so the lock row shows its checkmark in both screenshots.
    NSUserDefaultsQS::setBool(true, LockKey);
    for (const QSize &size : {ScreenshotWriter::Phone, ScreenshotWriter::Tablet}) {
        application_->window()->resize(size);
        const QString suffix = size == ScreenshotWriter::Phone ? QStringLiteral("-phone") : QStringLiteral("-tablet");
        openSettings();
        TableViewCell *row = TableReading::cellTitled(settings().table(), LockRow);
        QVERIFY(row);
        // Scrolled to the middle without animation, so the row is fully visible in the picture.
        settings().table()->scrollToRowAtIndexPath(settings().table()->indexPathForCell(row),
                                                   TableView::ScrollPosition::Middle, false);
        QCoreApplication::processEvents();
        // Looked up again after the scroll and the event processing, so the checks use the cell
        // that now shows the row.
        row = TableReading::cellTitled(settings().table(), LockRow);
        QTRY_VERIFY(lockChecked());
        QVERIFY(UserDriver::onTop(row));
        QVERIFY(application_->window()->grab().save(
            QDir(ScreenshotWriter::folder()).filePath(QStringLiteral("SettingsViewController-touchid") + suffix + ".png")));
        // The prompt over the screen while the reader waits for a finger.
        AlertView *prompt = verifying([this] { return tapLockRow(); }, ConfirmReason);
        QVERIFY(prompt);
        QVERIFY(application_->window()->grab().save(
            QDir(ScreenshotWriter::folder()).filePath(QStringLiteral("FingerprintPrompt") + suffix + ".png")));
        // Cancelled, so the setting stays on; the Failed alert is answered and settings are left,
        // so the next size starts again from the computers list.
        QVERIFY(UserDriver::click(prompt->button(0)));
        answerAlert(Failed, QString(), QStringLiteral("Ok"));
        leaveSettings();
    }
}

QTEST_MAIN(TestFingerprintLock)
#include "tst_FingerprintLock.moc"

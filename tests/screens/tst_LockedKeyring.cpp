// The real application, started in this process as the program starts it, on a desktop whose login
// keyring is locked (a private gnome-keyring on a session bus of the test's own), logging in to the
// sample helper on loopback with the mouse and keys. Storing the typed password makes the keyring
// ask the person to unlock it, through the stand-in system prompter: one that never answers, one
// whose dialog the person cancels, or none at all.
#include "app/ReelcastApplication.h"
#include "fixtures/SampleHelper.h"
#include "helperlink/CentralAccessFactory.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationScreens.h"
#include "support/FakePrompterProcess.h"
#include "support/LockedKeyringDesktop.h"
#include "support/LogCapture.h"
#include "support/MainRoad.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
const QString Password = QStringLiteral("den-s3cret");
const QString NotSavedTitle = QStringLiteral("Password Not Saved");
const QString WriteFailed = QStringLiteral("Password item could not be written");
// The same helper saved three times: three computers, each asking for its password once.
const QStringList Computers{QStringLiteral("Den"), QStringLiteral("Attic"), QStringLiteral("Garage")};
constexpr int ScreenTimeoutMs = 30000;
} // namespace

class TestLockedKeyring : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void aPasswordTheKeyringDidNotSaveIsSaidOnce_data();
    void aPasswordTheKeyringDidNotSaveIsSaidOnce();
    void loginGoesOnWhileTheKeyringWaitsForItsPrompt();

private:
    void logIn(const QString &computer);
    // The helper accepted a request carrying the typed password's digest since the count given.
    bool helperAcceptedLoginSince(int requests) const;

    std::unique_ptr<LockedKeyringDesktop> desktop_;
    std::unique_ptr<TempDataRoot> dataRoot_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestLockedKeyring::initTestCase()
{
    desktop_ = std::make_unique<LockedKeyringDesktop>();
    if (!desktop_->startKeyring())
        QSKIP(qPrintable(desktop_->why()));
    dataRoot_ = std::make_unique<TempDataRoot>();
    QVERIFY2(desktop_->startHelper(Password, Computers), qPrintable(desktop_->why()));

    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    application_->window()->resize(ScreenshotWriter::Tablet);
    QVERIFY(QTest::qWaitForWindowExposed(application_->window()));
    QVERIFY2(UserDriver::skipSetupHelp(Computers.first(), ScreenTimeoutMs), qPrintable(UserDriver::shownTexts()));
}

void TestLockedKeyring::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    desktop_.reset();
    dataRoot_.reset();
}

void TestLockedKeyring::cleanup()
{
    if (AlertView *alert = UserDriver::alert(NotSavedTitle))
        QVERIFY(UserDriver::click(alert->button(0)));
    HubController::sharedInstance().showRemotesList();
    QTRY_COMPARE_WITH_TIMEOUT(HubController::sharedInstance().mainNavController()->viewControllers().size(), 1,
                              ScreenTimeoutMs);
}

void TestLockedKeyring::logIn(const QString &computer)
{
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(computer) && UserDriver::onTop(UserDriver::cell(computer)),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(UserDriver::click(UserDriver::cell(computer)));
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::passwordField(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(UserDriver::click(MainRoad::passwordField()));
    UserDriver::type(Password, true);
}

bool TestLockedKeyring::helperAcceptedLoginSince(int requests) const
{
    const QList<SampleHelper::LoggedRequest> log = desktop_->helper().requestLog();
    for (qsizetype i = requests; i < log.size(); ++i) {
        if (log.at(i).command == QLatin1String("getpath") && log.at(i).authAccepted)
            return true;
    }
    return false;
}

// Whether the keyring's prompt was cancelled or no prompter came at all, the person learns once
// that the password was not saved, and the session goes on with it.
void TestLockedKeyring::aPasswordTheKeyringDidNotSaveIsSaidOnce_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<bool>("prompter"); // one whose dialog is cancelled; none otherwise
    QTest::addColumn<bool>("said");
    QTest::newRow("prompt dismissed: said") << Computers.at(0) << true << true;
    QTest::newRow("no prompter: said already") << Computers.at(1) << false << false;
}

void TestLockedKeyring::aPasswordTheKeyringDidNotSaveIsSaidOnce()
{
    QFETCH(QString, computer);
    QFETCH(bool, prompter);
    QFETCH(bool, said);
    FakePrompterProcess dismissing(desktop_->keyring().bus(), FakePrompterProcess::Mode::Dismiss);
    if (prompter)
        QVERIFY2(dismissing.start(), qPrintable(desktop_->keyring().why()));
    QVERIFY2(desktop_->keyring().lock(), qPrintable(desktop_->keyring().why()));
    LogCapture log;
    const int requests = int(desktop_->helper().requestLog().size());
    logIn(computer);

    QTRY_VERIFY2_WITH_TIMEOUT(!MainRoad::passwordField() && UserDriver::button(QStringLiteral("Add a movie")),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(helperAcceptedLoginSince(requests));
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(WriteFailed), ScreenTimeoutMs);
    // The keyring tells the prompter to stop after it has answered the store.
    if (prompter)
        QTRY_COMPARE_WITH_TIMEOUT(dismissing.calls(),
                                  (QStringList{"BeginPrompting", "PerformPrompt password", "StopPrompting"}),
                                  ScreenTimeoutMs);
    // The alert comes with the failure, or never.
    AlertView *alert = UserDriver::alert(NotSavedTitle);
    QCOMPARE(bool(alert), said);
    if (said) {
        QCOMPARE(alert->message(), QStringLiteral("The keyring did not save the password. Reelcast keeps it until you "
                                                  "quit and will ask for it again next time."));
        QCOMPARE(alert->buttonTitles(), QStringList{"Ok"});
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
    }
    // The session goes on with the typed password, which reached no file instead.
    const QString key = CentralAccessFactory::sharedFactory().currentRemote()->remoteId();
    QCOMPARE(CentralAccessFactory::sharedFactory().passwordForKey(key), SampleHelper::md5Hex(Password));
    for (const QString &folder : {dataRoot_->path(), desktop_->keyring().bus().home()}) {
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            QVERIFY2(!bytes.contains(SampleHelper::md5Hex(Password).toLatin1()) && !bytes.contains(Password.toUtf8()),
                     qPrintable(file.fileName()));
        }
    }
}

// While the keyring waits for a prompt nobody answers, the window goes on: its timers fire, the
// login reaches the helper with the typed password and the movie list shows.
void TestLockedKeyring::loginGoesOnWhileTheKeyringWaitsForItsPrompt()
{
    FakePrompterProcess silent(desktop_->keyring().bus(), FakePrompterProcess::Mode::Never);
    QVERIFY2(silent.start(), qPrintable(desktop_->keyring().why()));
    QVERIFY2(desktop_->keyring().lock(), qPrintable(desktop_->keyring().why()));
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(20);
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start();
    const int requests = int(desktop_->helper().requestLog().size());
    logIn(Computers.at(2));

    // The keyring holds the store at its prompt ...
    QTRY_VERIFY_WITH_TIMEOUT(silent.calls().contains(QStringLiteral("BeginPrompting")), ScreenTimeoutMs);
    // ... while the main thread's timers go on firing ...
    const int before = ticks;
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= before + 25, ScreenTimeoutMs);
    // ... and the login goes on with the typed password.
    QTRY_VERIFY2_WITH_TIMEOUT(!MainRoad::passwordField() && UserDriver::button(QStringLiteral("Add a movie")),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(helperAcceptedLoginSince(requests));
    QCOMPARE(silent.calls(), QStringList{"BeginPrompting"});
    QVERIFY(!UserDriver::alert(NotSavedTitle));
}

QTEST_MAIN(TestLockedKeyring)
#include "tst_LockedKeyring.moc"

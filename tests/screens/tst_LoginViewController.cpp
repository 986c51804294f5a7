/*
 * Tests the shared login screen against a sample helper, or against a scripted local HTTP server.
 * init starts a helper with a known password and, before each test, makes a connected remote
 * pointing at it the factory's current remote. show puts the login screen in a fresh window; the
 * tests then type and click as a user would and read the status label, the remote's authed flag,
 * the captured log and any alert. The failure table swaps the server's reply before each Ok press
 * and uses a fake clock and scheduler to reach the request timeout without waiting. cleanup undoes
 * all of this in an order where nothing outlives what it depends on.
 */
#include "fixtures/SampleHelper.h"
#include "foundation/QSInsetTextField.h"
#include "foundation/WidgetAlertPresenter.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/HelperRequest.h"
#include "helperlink/Remote.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "screens/style/ReelcastIcons.h"
#include "screens/style/UIViewReelcastStyling.h"
#include "screens/LoginViewController.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/LocalHttpServer.h"
#include "support/ScreenshotWriter.h"
#include "support/LogCapture.h"
#include "support/TempDataRoot.h"

#include <QLineEdit>
#include <cmath>
#include <QTemporaryDir>
#include <QTest>

using Answers = QList<LocalHttpServer::Reply>;
// Registers Reply with the meta-type system so that lists of it can be test-data columns.
Q_DECLARE_METATYPE(LocalHttpServer::Reply)

namespace {
const QString Refused = QStringLiteral("Incorrect password, please try again");
const QString Connected = QStringLiteral("Connected");
const QString NoAnswer = QStringLiteral("Your computer did not answer, please try again");
const QString ErrorAnswer = QStringLiteral("Your computer answered with an error, please try again");

LocalHttpServer::Reply refuse()
{
    // A 401 carrying a Basic challenge header: the answer to a wrong password.
    return {401, {}, "WWW-Authenticate: Basic realm=\"Reelcast\"\r\n"};
}
LocalHttpServer::Reply accept()
{
    // A 200 whose body is JSON with a root: the answer to an accepted login.
    return {200, "{\"root\":\"/\"}"};
}
} // namespace

class tst_LoginViewController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The looks the application sets up at launch.
        UIViewReelcastStyling::styleReelcast();
        // Applied once for the whole run, so layout and screenshots use the styling set up at
        // launch.
        ReelcastIcons::install();
    }
    void init()
    {
        // Animations are off so that layout and alerts settle without waiting on transitions;
        // cleanup turns them back on.
        Animations::setEnabled(false);
        root = std::make_unique<TempDataRoot>();
        CentralAccessFactory::resetForTesting();
        SampleHelper::Options options;
        options.password = QStringLiteral("open sesame");
        // The helper's root and jobs folders sit in the one temporary folder the test object holds
        // for all its tests.
        options.rootFolder = folder.path();
        options.jobsFolder = folder.path() + QStringLiteral("/jobs");
        helper = std::make_unique<SampleHelper>(options);
        QVERIFY(helper->start());
        auto remote = std::make_shared<Remote>();
        remote->setName(QStringLiteral("Den"));
        remote->setHost(QStringLiteral("127.0.0.1:%1").arg(helper->port()));
        CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
        remote->checkConnection();
        // Each test starts with the remote connected but not yet logged in.
        QTRY_VERIFY(remote->isConnected());
    }
    void cleanup()
    {
        // The window goes first, so the login screen is no longer shown when it is reset.
        window.reset();
        LoginViewController::resetForTesting();
        CentralAccessFactory::resetForTesting();
        helper.reset();
        // After the remote: its requests left cancel their timeouts with this scheduler.
        scheduler.reset();
        // The clock goes after the scheduler, which was built on it.
        clock.reset();
        root.reset();
        Animations::setEnabled(true);
    }

    void wrongThenRightPassword_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("phone") << QSize(375, 667);
        QTest::newRow("tablet") << QSize(1024, 768);
    }
    void wrongThenRightPassword()
    {
        QFETCH(QSize, size);
        LogCapture log;
        show(size);
        LoginViewController &login = LoginViewController::sharedInstance();
        QCOMPARE(login.status()->text(), QStringLiteral("Please enter your password"));

        QTest::mouseClick(login.passwordField()->lineEdit(), Qt::LeftButton);
        QTest::keyClicks(login.passwordField()->lineEdit(), QStringLiteral("letmein"));
        // Return in the field must submit, just as Ok does.
        QTest::keyClick(login.passwordField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(login.status()->text(), QStringLiteral("Incorrect password, please try again"));
        QVERIFY(!CentralAccessFactory::sharedFactory().currentRemote()->authed());
        screenshot(QStringLiteral("LoginViewController-wrong"), size);

        // Selecting all makes the typed password replace the wrong one rather than add to it.
        login.passwordField()->lineEdit()->selectAll();
        QTest::keyClicks(login.passwordField()->lineEdit(), QStringLiteral("open sesame"));
        QTest::mouseClick(okButton(), Qt::LeftButton);
        QTRY_VERIFY(CentralAccessFactory::sharedFactory().currentRemote()->authed());
        QCOMPARE(login.status()->text(), QStringLiteral("Connected"));

        // Neither password ever reaches the log.
        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains(QStringLiteral("letmein")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("open sesame")), qPrintable(line));
        }
    }

    // Each press of Ok meets the next answer of the helper; the status line then reads the text
    // given for it ("Connected" once it succeeded). A refused password reads as before; a helper that
    // does not answer (within 7 s, or drops the connection) or answers with an error says so, and
    // Ok tries again.
    void loginThatFailsOtherwiseSaysSo_data()
    {
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<QStringList>("shown");
        // Hold keeps the request open with no answer and Close drops the connection; the screen
        // must read both as no answer.
        const LocalHttpServer::Reply hold(0, {}, {}, LocalHttpServer::Reply::Hold);
        const LocalHttpServer::Reply close(0, {}, {}, LocalHttpServer::Reply::Close);
        // A 500, and a 200 whose body is not JSON, must both count as an error answer.
        const LocalHttpServer::Reply serverError(500, "{}");
        const LocalHttpServer::Reply notJson(200, "<html>busy</html>");
        QTest::newRow("refused") << Answers{refuse()} << QStringList{Refused};
        QTest::newRow("accepted") << Answers{accept()} << QStringList{Connected};
        QTest::newRow("500, then accepted") << Answers{serverError, accept()} << QStringList{ErrorAnswer, Connected};
        QTest::newRow("500 twice") << Answers{serverError, serverError} << QStringList{ErrorAnswer, ErrorAnswer};
        QTest::newRow("no answer, then refused") << Answers{hold, refuse()} << QStringList{NoAnswer, Refused};
        QTest::newRow("refused, then no answer") << Answers{refuse(), hold} << QStringList{Refused, NoAnswer};
        QTest::newRow("connection dropped") << Answers{close} << QStringList{NoAnswer};
        QTest::newRow("not JSON") << Answers{notJson} << QStringList{ErrorAnswer};
    }
    void loginThatFailsOtherwiseSaysSo()
    {
        QFETCH(Answers, answers);
        QFETCH(QStringList, shown);
        // The fake clock and scheduler exist before the remote is made, so its requests time out
        // on fake time.
        clock = std::make_unique<FakeClock>();
        scheduler = std::make_unique<FakeScheduler>(*clock);
        LocalHttpServer server;
        QVERIFY(server.isListening());
        // The remote's connection check meets a refusal, which still leaves it connected and
        // unauthenticated.
        server.setReply(refuse());
        auto remote = std::make_shared<Remote>();
        remote->setName(QStringLiteral("Den"));
        remote->setHost(QStringLiteral("127.0.0.1:%1").arg(server.port()));
        CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
        remote->checkConnection();
        QTRY_VERIFY(remote->isConnected());
        show(QSize(375, 667));
        LoginViewController &login = LoginViewController::sharedInstance();
        QTRY_COMPARE(login.status()->text(), QStringLiteral("Please enter your password"));
        QTest::keyClicks(login.passwordField()->lineEdit(), QStringLiteral("letmein"));

        for (int i = 0; i < answers.size(); ++i) {
            const LocalHttpServer::Reply &answer = answers.at(i);
            server.setReply(answer);
            const qsizetype asked = server.requests.size();
            // The status before the press, kept to show that nothing changes until the timeout.
            const QString before = login.status()->text();
            QTest::mouseClick(okButton(), Qt::LeftButton);
            // Time is advanced only once the request has reached the server, so the timeout runs
            // from a live request.
            QTRY_VERIFY(server.requests.size() > asked);
            if (answer.kind == LocalHttpServer::Reply::Hold) {
                // Nothing is said before the 7 s are up.
                scheduler->advance(HelperRequest::TimeoutMs - 100);
                QCoreApplication::processEvents();
                QCOMPARE(login.status()->text(), before);
                // The last 100 ms reach the timeout exactly.
                scheduler->advance(100);
            }
            QTRY_COMPARE(login.status()->text(), shown.at(i));
            // Only a Connected status may leave the remote authed.
            QCOMPARE(remote->authed(), shown.at(i) == Connected);
            // Shown whole, however many lines it takes.
            Label *status = login.status();
            QTRY_VERIFY(status->height() >= std::ceil(status->measure(status->font(), status->width()).height()));
            // Screenshots are taken only when the first answer is an error or no answer, once at
            // each size.
            if (i == 0 && shown.at(i) != Refused && shown.at(i) != Connected) {
                const QString name = QStringLiteral("LoginViewController-")
                                     + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1String(", "), QLatin1String("-")).replace(QLatin1Char(' '), QLatin1Char('-'));
                QCoreApplication::processEvents();
                screenshot(name, QSize(375, 667));
                window->resize(QSize(1024, 768));
                QCoreApplication::processEvents();
                screenshot(name, QSize(1024, 768));
                // The phone size is restored for the next answer in the row.
                window->resize(QSize(375, 667));
            }
        }
        // Every request has ended before the fake scheduler goes.
        QTRY_VERIFY(remote->operations().isEmpty());
    }

    void passwordIsClearedWhenTheScreenGoes()
    {
        show(QSize(375, 667));
        LoginViewController &login = LoginViewController::sharedInstance();
        QTest::keyClicks(login.passwordField()->lineEdit(), QStringLiteral("half typed"));
        window->hide();
        // Hiding the window must empty the field, so a half-typed password does not stay behind.
        QCOMPARE(login.passwordField()->text(), QString());
    }

    void lostPasswordExplains()
    {
        WidgetAlertPresenter presenter;
        show(QSize(375, 667));
        QTest::mouseClick(lostPasswordButton(), Qt::LeftButton);
        QTRY_VERIFY(!window->findChildren<AlertView *>().isEmpty());
        AlertView *alert = window->findChildren<AlertView *>().first();
        QCOMPARE(alert->title(), QStringLiteral("Lost Password?"));
        QCOMPARE(alert->message(), QStringLiteral("You can change your password in the settings page of the Reelcast "
                                                  "Helper (on the computer you are connecting to)."));
    }

private:
    // Returns the first button under the login view whose current title matches, or null if none
    // does.
    Button *buttonTitled(const QString &title)
    {
        for (Button *button : LoginViewController::sharedInstance().view()->findChildren<Button *>()) {
            if (button->currentTitle() == title)
                return button;
        }
        return nullptr;
    }
    Button *okButton() { return buttonTitled(QStringLiteral("Ok")); }
    Button *lostPasswordButton() { return buttonTitled(QStringLiteral("Lost Password?")); }
    void show(const QSize &size)
    {
        // Each call makes a new window, dropping any earlier one, with the shared login screen as
        // its root.
        window = std::make_unique<Window>();
        window->resize(size);
        window->setRootScreen(&LoginViewController::sharedInstance());
        window->makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void screenshot(const QString &name, const QSize &size)
    {
        const QString dir = ScreenshotWriter::folder();
        // Widths of 768 and up are saved as tablet and narrower ones as phone: 1024 gives
        // -tablet.png and 375 gives -phone.png.
        const QString suffix = size.width() >= 768 ? QStringLiteral("-tablet.png") : QStringLiteral("-phone.png");
        QVERIFY(window->grab().save(dir + QLatin1Char('/') + name + suffix));
    }

    // One temporary folder for the whole test object, shared by every test's helper.
    QTemporaryDir folder;
    std::unique_ptr<TempDataRoot> root;
    std::unique_ptr<SampleHelper> helper;
    std::unique_ptr<Window> window;
    // Set only by the failure-table test and null otherwise; cleanup resets it after the
    // scheduler.
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<FakeScheduler> scheduler;
};

QTEST_MAIN(tst_LoginViewController)
#include "tst_LoginViewController.moc"

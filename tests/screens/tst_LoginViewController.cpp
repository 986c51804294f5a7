#include "fixtures/SampleHelper.h"
#include "foundation/QSInsetTextField.h"
#include "foundation/WidgetAlertPresenter.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "screens/style/ReelcastIcons.h"
#include "screens/style/UIViewReelcastStyling.h"
#include "screens/LoginViewController.h"
#include "support/ScreenshotWriter.h"
#include "support/LogCapture.h"
#include "support/TempDataRoot.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

class tst_LoginViewController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The looks the application sets up at launch.
        UIViewReelcastStyling::styleReelcast();
        ReelcastIcons::install();
    }
    void init()
    {
        Animations::setEnabled(false);
        root = std::make_unique<TempDataRoot>();
        CentralAccessFactory::resetForTesting();
        SampleHelper::Options options;
        options.password = QStringLiteral("open sesame");
        options.rootFolder = folder.path();
        options.jobsFolder = folder.path() + QStringLiteral("/jobs");
        helper = std::make_unique<SampleHelper>(options);
        QVERIFY(helper->start());
        auto remote = std::make_shared<Remote>();
        remote->setName(QStringLiteral("Den"));
        remote->setHost(QStringLiteral("127.0.0.1:%1").arg(helper->port()));
        CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
        remote->checkConnection();
        QTRY_VERIFY(remote->isConnected());
    }
    void cleanup()
    {
        window.reset();
        LoginViewController::resetForTesting();
        CentralAccessFactory::resetForTesting();
        helper.reset();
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
        QTest::keyClick(login.passwordField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(login.status()->text(), QStringLiteral("Incorrect password, please try again"));
        QVERIFY(!CentralAccessFactory::sharedFactory().currentRemote()->authed());
        screenshot(QStringLiteral("LoginViewController-wrong"), size);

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

    void passwordIsClearedWhenTheScreenGoes()
    {
        show(QSize(375, 667));
        LoginViewController &login = LoginViewController::sharedInstance();
        QTest::keyClicks(login.passwordField()->lineEdit(), QStringLiteral("half typed"));
        window->hide();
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
        window = std::make_unique<Window>();
        window->resize(size);
        window->setRootScreen(&LoginViewController::sharedInstance());
        window->makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void screenshot(const QString &name, const QSize &size)
    {
        const QString dir = ScreenshotWriter::folder();
        const QString suffix = size.width() >= 768 ? QStringLiteral("-tablet.png") : QStringLiteral("-phone.png");
        QVERIFY(window->grab().save(dir + QLatin1Char('/') + name + suffix));
    }

    QTemporaryDir folder;
    std::unique_ptr<TempDataRoot> root;
    std::unique_ptr<SampleHelper> helper;
    std::unique_ptr<Window> window;
};

QTEST_MAIN(tst_LoginViewController)
#include "tst_LoginViewController.moc"

// The login screen of the real application on a real X server (Xvfb, no window manager), used with
// the real pointer and keys (xdotool), on a desktop whose login keyring is locked (a private
// gnome-keyring on a session bus of the test's own). With no prompter to unlock it, the keyring
// refuses the password at once: the window says so once and goes on answering. With a prompter
// that never answers, Ctrl+Q still quits. Runs under tests/support/with-xvfb.sh.
#include "app/ReelcastApplication.h"
#include "platform/AppLifecycle.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationScreens.h"
#include "support/FakePrompterProcess.h"
#include "support/LockedKeyringDesktop.h"
#include "support/MainRoad.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"
#include "support/XDriver.h"

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
const QString Computer = QStringLiteral("Den");
const QString RightPassword = QStringLiteral("the right one");
const QString NotSavedTitle = QStringLiteral("Password Not Saved");
constexpr int ScreenTimeoutMs = 30000;
} // namespace

class TestLockedKeyringUnderX : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void loginScreenSaysThePasswordWasNotSavedAndGoesOn();
    void ctrlQQuitsWhileTheKeyringWaitsForItsPrompt();

private:
    QWidget *window() const { return application_->window(); }
    // The alert's panel is laid out in the middle of the window, and the X server shows it there:
    // its light top edge, above the title.
    bool alertShownInTheMiddle(AlertView *alert) const
    {
        const QRect panel(alert->panel()->mapTo(window(), QPoint(0, 0)), alert->panel()->size());
        const QPoint edge(panel.center().x(), panel.top() + 4);
        const QImage shown = XDriver::onScreen(window());
        return panel.contains(window()->rect().center()) && shown.rect().contains(edge)
            && qGray(shown.pixel(edge)) > 200;
    }
    void resizeWindow(QSize size);

    std::unique_ptr<LockedKeyringDesktop> desktop_;
    std::unique_ptr<TempDataRoot> dataRoot_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestLockedKeyringUnderX::initTestCase()
{
    // In place of the dead bus the X wrapper gives.
    desktop_ = std::make_unique<LockedKeyringDesktop>();
    if (!desktop_->startKeyring())
        QSKIP(qPrintable(desktop_->why()));
    dataRoot_ = std::make_unique<TempDataRoot>();
    QVERIFY2(desktop_->startHelper(RightPassword, {Computer}), qPrintable(desktop_->why()));

    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    resizeWindow(ScreenshotWriter::Phone);
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QVERIFY2(UserDriver::skipSetupHelp(Computer, ScreenTimeoutMs), qPrintable(UserDriver::shownTexts()));
}

void TestLockedKeyringUnderX::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    desktop_.reset();
    dataRoot_.reset();
}

void TestLockedKeyringUnderX::resizeWindow(QSize size)
{
    window()->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window()->size(), size, ScreenTimeoutMs);
}

// A wrong password typed with the real keys: the keyring cannot store it (it is locked and nothing
// can ask to unlock it), which the window says once over the login screen; the helper refuses it,
// which the login screen says; the window keeps answering: the alert's Ok and the screen's Cancel
// work with the real pointer.
void TestLockedKeyringUnderX::loginScreenSaysThePasswordWasNotSavedAndGoesOn()
{
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(Computer) && UserDriver::onTop(UserDriver::cell(Computer)), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(UserDriver::cell(Computer)));
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::passwordField() && UserDriver::onTop(MainRoad::passwordField()),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(MainRoad::passwordField()));
    QVERIFY(XDriver::type(QStringLiteral("a wrong one")));
    QVERIFY(XDriver::key(QStringLiteral("Return")));

    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::alert(NotSavedTitle), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::label(QStringLiteral("Incorrect password, please try again")),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    AlertView *alert = UserDriver::alert(NotSavedTitle);
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(alert->button(0)), ScreenTimeoutMs);
    QVERIFY(XDriver::saveOnScreen(window(), QStringLiteral("LockedKeyring-NotSaved-phone")));
    resizeWindow(ScreenshotWriter::Tablet);
    // The window repaints at its new size: the alert shows in its middle.
    QTRY_VERIFY_WITH_TIMEOUT(alertShownInTheMiddle(alert), ScreenTimeoutMs);
    QVERIFY(XDriver::saveOnScreen(window(), QStringLiteral("LockedKeyring-NotSaved-tablet")));

    QVERIFY(XDriver::clickAt(alert->button(0)));
    QTRY_VERIFY_WITH_TIMEOUT(!UserDriver::alert(NotSavedTitle), ScreenTimeoutMs);
    QVERIFY(MainRoad::passwordField());
    QVERIFY(XDriver::saveOnScreen(window(), QStringLiteral("LockedKeyring-LoginAfterAlert-tablet")));
    QWidget *cancel = UserDriver::button(QStringLiteral("Cancel"));
    QVERIFY(cancel);
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(cancel), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(cancel));
    QTRY_VERIFY2_WITH_TIMEOUT(!MainRoad::passwordField() && UserDriver::cell(Computer)
                                  && UserDriver::onTop(UserDriver::cell(Computer)),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
}

// Ctrl+Q, pressed with the real keys while the keyring holds the login's password at a prompt
// nobody answers, quits at once: the application goes through its end (the program's own end is
// timed in tst_LockedKeyringQuit).
void TestLockedKeyringUnderX::ctrlQQuitsWhileTheKeyringWaitsForItsPrompt()
{
    FakePrompterProcess silent(desktop_->keyring().bus(), FakePrompterProcess::Mode::Never);
    QVERIFY2(silent.start(), qPrintable(desktop_->keyring().why()));
    QVERIFY2(desktop_->keyring().lock(), qPrintable(desktop_->keyring().why()));
    bool terminated = false;
    const NotificationCenter::Token token = NotificationCenter::defaultCenter().addObserverForName(
        AppLifecycle::WillTerminateNotification, nullptr, [&terminated](const Notification &) { terminated = true; });
    // The wrong password of the test before is refused again: the login screen asks.
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(Computer) && UserDriver::onTop(UserDriver::cell(Computer)), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(UserDriver::cell(Computer)));
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::passwordField() && UserDriver::onTop(MainRoad::passwordField()),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(MainRoad::passwordField()));
    QVERIFY(XDriver::type(RightPassword));
    QVERIFY(XDriver::key(QStringLiteral("Return")));
    QTRY_VERIFY_WITH_TIMEOUT(silent.calls().contains(QStringLiteral("BeginPrompting")), ScreenTimeoutMs);

    QVERIFY(!terminated);
    QVERIFY(XDriver::key(QStringLiteral("ctrl+q")));
    QTRY_VERIFY_WITH_TIMEOUT(terminated, ScreenTimeoutMs);
    QCOMPARE(silent.calls(), QStringList{"BeginPrompting"});
    NotificationCenter::defaultCenter().removeObserver(token);
}

QTEST_MAIN(TestLockedKeyringUnderX)
#include "tst_LockedKeyringUnderX.moc"

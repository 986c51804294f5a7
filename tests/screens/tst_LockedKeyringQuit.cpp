// Quitting (SIGTERM, closing the window) ends the application within two seconds while a
// keyring call is pending: the program in
// a child process on a desktop whose login keyring is locked and whose system prompter never
// answers (a private gnome-keyring and the stand-in prompter on a session bus of the test's own),
// or whose Secret Service never comes up when asked for.
#include "app/ReelcastApplication.h"
#include "fixtures/SampleHelper.h"
#include "helperlink/KeychainWrapper.h"
#include "platform/BackgroundStops.h"
#include "platform/PlistCodec.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationLog.h"
#include "support/FakePrompterProcess.h"
#include "support/LockedKeyringDesktop.h"
#include "support/MainRoad.h"
#include "support/PrivateKeyring.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {
const char *const LogInArgument = "--log-in-as-child";
const QString Password = QStringLiteral("den-s3cret");
const QString Computer = QStringLiteral("Den");
constexpr int StartTimeoutMs = 120000;
constexpr int ScreenTimeoutMs = 30000;
// What a person allows a program to end in.
constexpr qint64 EndLimitMs = 2000;

bool active()
{
    return ApplicationLog::text().contains(QLatin1String("applicationDidBecomeActive"));
}

// The child's part: the program as its main() runs it, logging in to the computer with the
// password as a person would once the window shows; then closing the window when its input says
// "close" (as the window manager does for the window's close button).
int logInAsChild(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Animations::setEnabled(false);
    ReelcastApplication reelcast;
    reelcast.launch({}, true);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&reelcast, &input] {
        char command[64] = {};
        const ssize_t got = ::read(STDIN_FILENO, command, sizeof command - 1);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        if (QByteArray(command).trimmed() == "close")
            reelcast.window()->close();
    });
    QTimer::singleShot(0, &app, [] {
        if (!UserDriver::skipSetupHelp(Computer, ScreenTimeoutMs) || !UserDriver::click(UserDriver::cell(Computer))
            || !QTest::qWaitFor([] { return MainRoad::passwordField() != nullptr; }, ScreenTimeoutMs)
            || !UserDriver::click(MainRoad::passwordField())) {
            std::fprintf(stderr, "no login screen: %s\n", qPrintable(UserDriver::shownTexts()));
            return;
        }
        UserDriver::type(Password, true);
        std::puts("typed");
        std::fflush(stdout);
    });
    const int code = app.exec();
    reelcast.window()->hide();
    BackgroundStops::sharedInstance().finishAll(BackgroundStops::ExitLimitMs);
    return code;
}
} // namespace

Q_DECLARE_METATYPE(PrivateKeyring::Kind)

class TestLockedKeyringQuit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void quittingEndsTheProgramWhileItsLoginIsStored_data();
    void quittingEndsTheProgramWhileItsLoginIsStored();
    void sigtermEndsTheProgramWhileTheKeyringIsAsked_data();
    void sigtermEndsTheProgramWhileTheKeyringIsAsked();

private:
    // Ends the running child (SIGTERM, or a command on its input) and checks that it ended at
    // once, as a quit.
    void quitWithinTheLimit(QProcess &child, const QByteArray &command = QByteArray());

    std::unique_ptr<TempDataRoot> dataRoot_;
};

void TestLockedKeyringQuit::init()
{
    dataRoot_ = std::make_unique<TempDataRoot>();
}

void TestLockedKeyringQuit::cleanup()
{
    dataRoot_.reset();
}

void TestLockedKeyringQuit::quitWithinTheLimit(QProcess &child, const QByteArray &command)
{
    QCOMPARE(child.state(), QProcess::Running);
    QElapsedTimer ending;
    ending.start();
    if (command.isEmpty())
        child.terminate();
    else
        child.write(command + '\n');
    const bool ended = child.waitForFinished(int(EndLimitMs * 10));
    const qint64 took = ending.elapsed();
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray how = command.isEmpty() ? QByteArray("SIGTERM") : command;
    QVERIFY2(ended, qPrintable(how + " did not end the program"));
    qInfo("%s ended the program in %lld ms", how.constData(), took);
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(took <= EndLimitMs, qPrintable(QStringLiteral("it took %1 ms").arg(took)));
    QVERIFY(ApplicationLog::text().contains(QLatin1String("applicationWillTerminate")));
}

// A login whose password the keyring holds at its unanswered prompt: the program ends at once,
// whichever way it is quit. (Ctrl+Q, which offscreen windows do not bind, is pressed under X in
// tst_LockedKeyringUnderX.)
void TestLockedKeyringQuit::quittingEndsTheProgramWhileItsLoginIsStored_data()
{
    QTest::addColumn<QByteArray>("command"); // none: SIGTERM
    QTest::newRow("SIGTERM") << QByteArray();
    QTest::newRow("window closed") << QByteArray("close");
}

void TestLockedKeyringQuit::quittingEndsTheProgramWhileItsLoginIsStored()
{
    QFETCH(QByteArray, command);
    LockedKeyringDesktop desktop;
    if (!desktop.startKeyring())
        QSKIP(qPrintable(desktop.why()));
    QVERIFY2(desktop.startHelper(Password, {Computer}), qPrintable(desktop.why()));
    FakePrompterProcess silent(desktop.keyring().bus(), FakePrompterProcess::Mode::Never);
    QVERIFY2(silent.start(), qPrintable(desktop.keyring().why()));

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(LogInArgument)});
    QVERIFY(child.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(silent.calls().contains(QStringLiteral("BeginPrompting")), StartTimeoutMs);
    QByteArray said;
    const auto typed = [&] {
        said += child.readAllStandardOutput();
        return said.contains("typed");
    };
    QTRY_VERIFY_WITH_TIMEOUT(typed(), StartTimeoutMs);
    quitWithinTheLimit(child, command);
}

// The program itself, at its start: a saved password behind the locked keyring, or a Secret
// Service that the bus starts and that never comes.
void TestLockedKeyringQuit::sigtermEndsTheProgramWhileTheKeyringIsAsked_data()
{
    QTest::addColumn<PrivateKeyring::Kind>("kind");
    QTest::newRow("saved password behind the locked keyring") << PrivateKeyring::Kind::Locked;
    QTest::newRow("Secret Service never comes") << PrivateKeyring::Kind::ActivationHangs;
}

void TestLockedKeyringQuit::sigtermEndsTheProgramWhileTheKeyringIsAsked()
{
    QFETCH(PrivateKeyring::Kind, kind);
    PrivateKeyring keyring(kind);
    if (!keyring.start())
        QSKIP(qPrintable(keyring.why()));
    std::unique_ptr<FakePrompterProcess> silent;
    if (kind == PrivateKeyring::Kind::Locked) {
        // The password item as an earlier session left it.
        const QVariantMap table{{QStringLiteral("saved-a1b2c3d4e5"), SampleHelper::md5Hex(Password)}};
        const QMap<QString, QString> attributes{
            {QStringLiteral("xdg:schema"), QStringLiteral("com.quellmoorsoftware.reelcast.KeychainItem")},
            {QStringLiteral("service"), KeychainWrapper::ServiceName},
            {QStringLiteral("account"), QString::fromLatin1(KeychainWrapper::AccountName.toBase64())},
            {QStringLiteral("group"), QString()},
            {QStringLiteral("generic"), QString::fromLatin1(KeychainWrapper::GenericAttribute.toBase64())}};
        QVERIFY2(keyring.store(QStringLiteral("Reelcast: Reelcast"), attributes, PlistCodec::archive(table)),
                 qPrintable(keyring.why()));
        QVERIFY2(keyring.lock(), qPrintable(keyring.why()));
        silent = std::make_unique<FakePrompterProcess>(keyring.bus(), FakePrompterProcess::Mode::Never);
        QVERIFY2(silent->start(), qPrintable(keyring.why()));
    }
    keyring.bus().exportEnvironment();

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(REELCAST_APP_BINARY), {});
    QVERIFY(child.waitForStarted());
    // The window is up while the keyring is still asked.
    QTRY_VERIFY_WITH_TIMEOUT(active(), StartTimeoutMs);
    if (silent)
        QTRY_VERIFY_WITH_TIMEOUT(silent->calls().contains(QStringLiteral("BeginPrompting")), StartTimeoutMs);
    else
        QTRY_VERIFY_WITH_TIMEOUT(keyring.activationAsked(), StartTimeoutMs);
    quitWithinTheLimit(child);
}

int main(int argc, char *argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], LogInArgument) == 0)
        return logInAsChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestLockedKeyringQuit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_LockedKeyringQuit.moc"

// The Secret Service store against a login keyring that is locked (a private gnome-keyring on a
// session bus of the test's own): storing into it, or reading an item from it, makes the keyring
// ask the person to unlock it through the system prompter: none at all, one whose dialog is
// cancelled or left open, or one that never shows it. Run with G_DEBUG=fatal-criticals: a GLib
// critical ends it, except libsecret's own after a dismissed prompt (LibsecretDismissCriticals),
// from the first case that dismisses one to the end: libsecret may raise the last of them after its
// case has ended. Each case counts those its dismissal raised; the end counts them all.
#include <gio/gio.h>

#include "platform/SecretLibrary.h"
#include "platform/SecretServiceKeychainStore.h"
#include "support/FakeClock.h"
#include "support/FakePrompterProcess.h"
#include "support/FakeScheduler.h"
#include "support/KeychainWaits.h"
#include "support/LibsecretDismissCriticals.h"
#include "support/LogCapture.h"
#include "support/PrivateKeyring.h"
#include "support/SelfAsChild.h"

#include <QDBusConnectionInterface>
#include <QTest>
#include <cstdio>
#include <memory>
#include <optional>

namespace {
const KeychainQuery Saved{QStringLiteral("locked-test"), QByteArray("saved"), QString(), QByteArray()};
const KeychainQuery Added{QStringLiteral("locked-test"), QByteArray("added"), QString(), QByteArray()};
constexpr int PromptTimeoutMs = 30000;
const char *const CriticalChild = "--critical-outside-libsecret";

// The answers to the call given up at the limit and to the one cancelled at the end, counted to the
// end of the program: libsecret's own answer to a cancelled call comes later.
int givenUpAnswers = 0;
int givenUpStatus = 1;
int cancelledAnswers = 0;

// The child's part: with libsecret's criticals tolerated, the same critical raised elsewhere (here,
// the one libsecret raises when it answers a task with no error) still ends the program.
int criticalOutsideLibsecret(int, char **)
{
    // GIO is the program's to load, as libsecret brings it in (SecretLibrary).
    LazyLibrary &gio = SecretLibrary::library();
    const auto newTask = gio.function<GTask *(*)(gpointer, GCancellable *, GAsyncReadyCallback, gpointer)>("g_task_new");
    const auto returnError = gio.function<void (*)(GTask *, GError *)>("g_task_return_error");
    if (!newTask || !returnError)
        return 1;
    g_log_set_always_fatal(GLogLevelFlags(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
    const LibsecretDismissCriticals tolerance;
    returnError(newTask(nullptr, nullptr, nullptr, nullptr), nullptr);
    std::puts("went on");
    return 0;
}
} // namespace

class TestSecretServiceLockedKeyring : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void refusedOrDismissedPromptFails_data();
    void refusedOrDismissedPromptFails();
    void unansweredPromptIsGivenUpAtTheLimit_data();
    void unansweredPromptIsGivenUpAtTheLimit();
    void callsWaitingAtTheEndAreCancelled();
    void aCriticalOutsideLibsecretStaysFatal();

private:
    enum class Dismissal { NotTaken, KeyringEnded, PrompterStopped };
    // Waits until the keyring has taken the dismissal of its prompt (gnome-keyring 42 ends itself at
    // it, a later one stops its prompter), and has it back, locked; says how it took it.
    Dismissal dismissalTaken(FakePrompterProcess &prompter);
    // libsecret's own critical about the call given up: one when the keyring ended itself (see
    // LibsecretDismissCriticals), none when it only stopped its prompter.
    static int criticalsFor(Dismissal dismissal) { return dismissal == Dismissal::KeyringEnded ? 1 : 0; }
    // The tolerance, from the first dismissal on.
    LibsecretDismissCriticals &tolerance();

    std::unique_ptr<PrivateKeyring> keyring_;
    std::optional<LibsecretDismissCriticals> tolerance_;
    int keyringEndings_ = 0; // dismissals that ended the keyring
};

void TestSecretServiceLockedKeyring::initTestCase()
{
    keyring_ = std::make_unique<PrivateKeyring>();
    if (!keyring_->start())
        QSKIP(qPrintable(keyring_->why()));
    keyring_->bus().exportEnvironment();
    SecretServiceKeychainStore store;
    // Stored while the keyring is open, as in an earlier session.
    QCOMPARE(KeychainWaits::run(store, KeychainStore::Operation::Add, Saved, "table").status, int(KeychainStore::Success));
}

void TestSecretServiceLockedKeyring::cleanupTestCase()
{
    keyring_.reset();
    QVERIFY2(givenUpAnswers <= 1, "the call given up was answered again");
    QCOMPARE(cancelledAnswers, 0);
    if (tolerance_) {
        QCOMPARE(tolerance_->tolerated(), keyringEndings_);
        QVERIFY2(keyringEndings_ > 0 || tolerance_->followOns() == 0, "a follow-on without a dismissal that ended the keyring");
        tolerance_.reset();
    }
}

LibsecretDismissCriticals &TestSecretServiceLockedKeyring::tolerance()
{
    if (!tolerance_)
        tolerance_.emplace();
    return *tolerance_;
}

void TestSecretServiceLockedKeyring::init()
{
    // Locked again; started again when a dismissed prompt ended it.
    QVERIFY2(keyring_->lock(), qPrintable(keyring_->why()));
}

// Nothing to prompt with, or a prompt the person cancels: the store fails at once; the saved item
// stays unread (libsecret reports a dismissed unlock as no item).
void TestSecretServiceLockedKeyring::refusedOrDismissedPromptFails_data()
{
    QTest::addColumn<bool>("prompter");
    QTest::addColumn<QStringList>("prompts");
    QTest::newRow("no prompter") << false << QStringList();
    QTest::newRow("prompt dismissed") << true
                                      << QStringList{"BeginPrompting", "PerformPrompt password", "StopPrompting",
                                                     "BeginPrompting", "PerformPrompt password", "StopPrompting"};
}

void TestSecretServiceLockedKeyring::refusedOrDismissedPromptFails()
{
    QFETCH(bool, prompter);
    QFETCH(QStringList, prompts);
    FakePrompterProcess dismissing(keyring_->bus(), FakePrompterProcess::Mode::Dismiss);
    if (prompter)
        QVERIFY2(dismissing.start(), qPrintable(keyring_->why()));
    LogCapture log;
    SecretServiceKeychainStore store;
    QCOMPARE(KeychainWaits::run(store, KeychainStore::Operation::Add, Added, "new").status, int(KeychainStore::IOError));
    QCOMPARE(log.errors().size(), 1);
    QVERIFY(log.errors().constFirst().startsWith("Secret Service could not store locked-test: "));
    const KeychainWaits::Answer read = KeychainWaits::run(store, KeychainStore::Operation::CopyMatching, Saved);
    QCOMPARE(read.status, int(KeychainStore::ItemNotFound));
    // The keyring tells the prompter to stop after it has answered the call.
    QTRY_COMPARE_WITH_TIMEOUT(dismissing.calls(), prompts, PromptTimeoutMs);
}

// A prompt nobody answers holds the call only until the limit: then it fails, and libsecret is told
// to stop waiting (the keyring dismisses its prompt). The call is answered once: the cancelled
// call's own late answer from libsecret goes nowhere.
void TestSecretServiceLockedKeyring::unansweredPromptIsGivenUpAtTheLimit_data()
{
    QTest::addColumn<FakePrompterProcess::Mode>("mode");
    QTest::addColumn<QString>("waitingAt"); // the prompter's call the keyring waits on
    QTest::newRow("prompt never shown") << FakePrompterProcess::Mode::Never << QStringLiteral("BeginPrompting");
    QTest::newRow("dialog left open") << FakePrompterProcess::Mode::Open << QStringLiteral("PerformPrompt password");
}

void TestSecretServiceLockedKeyring::unansweredPromptIsGivenUpAtTheLimit()
{
    QFETCH(FakePrompterProcess::Mode, mode);
    QFETCH(QString, waitingAt);
    FakeClock clock;
    FakeScheduler scheduler(clock);
    FakePrompterProcess silent(keyring_->bus(), mode);
    QVERIFY2(silent.start(), qPrintable(keyring_->why()));
    LogCapture log;
    SecretServiceKeychainStore store;
    givenUpAnswers = 0;
    givenUpStatus = 1;
    store.start(KeychainStore::Operation::Add, Added, "new", [](int answered, const QByteArray &) {
        ++givenUpAnswers;
        givenUpStatus = answered;
    });
    QTRY_VERIFY_WITH_TIMEOUT(silent.calls().contains(waitingAt), PromptTimeoutMs);
    scheduler.advance(SecretServiceKeychainStore::CallLimitMs - 1);
    QCOMPARE(givenUpAnswers, 0);
    QCOMPARE(SecretServiceKeychainStore::pendingCount(), 1);
    const int toleratedBefore = tolerance().tolerated();
    scheduler.advance(1);
    QCOMPARE(givenUpAnswers, 1);
    QCOMPARE(givenUpStatus, int(KeychainStore::IOError));
    QCOMPARE(SecretServiceKeychainStore::pendingCount(), 0);
    QCOMPARE(log.errors(), QStringList{"Secret Service did not answer about locked-test within 60 s: given up"});
    const Dismissal dismissal = dismissalTaken(silent);
    QVERIFY2(dismissal != Dismissal::NotTaken,
             qPrintable(QStringLiteral("the keyring did not take the dismissal: ") + keyring_->why()));
    keyringEndings_ += criticalsFor(dismissal);
    QTRY_COMPARE_WITH_TIMEOUT(tolerance_->tolerated(), toleratedBefore + criticalsFor(dismissal), PromptTimeoutMs);
    QCOMPARE(givenUpAnswers, 1);
    QCOMPARE(log.errors().size(), 1);
}

// At the end of the program a call still waiting is cancelled; its answer is dropped.
void TestSecretServiceLockedKeyring::callsWaitingAtTheEndAreCancelled()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    FakePrompterProcess silent(keyring_->bus(), FakePrompterProcess::Mode::Never);
    QVERIFY2(silent.start(), qPrintable(keyring_->why()));
    SecretServiceKeychainStore store;
    cancelledAnswers = 0;
    store.start(KeychainStore::Operation::CopyMatching, Saved, QByteArray(),
                [](int, const QByteArray &) { ++cancelledAnswers; });
    QTRY_VERIFY_WITH_TIMEOUT(silent.calls().contains(QStringLiteral("BeginPrompting")), PromptTimeoutMs);
    const int toleratedBefore = tolerance().tolerated();
    SecretServiceKeychainStore::cancelAll();
    QCOMPARE(SecretServiceKeychainStore::pendingCount(), 0);
    QCOMPARE(scheduler.pendingCount(), 0); // its limit went with it
    scheduler.advance(SecretServiceKeychainStore::CallLimitMs);
    const Dismissal dismissal = dismissalTaken(silent);
    QVERIFY2(dismissal != Dismissal::NotTaken,
             qPrintable(QStringLiteral("the keyring did not take the dismissal: ") + keyring_->why()));
    keyringEndings_ += criticalsFor(dismissal);
    QTRY_COMPARE_WITH_TIMEOUT(tolerance_->tolerated(), toleratedBefore + criticalsFor(dismissal), PromptTimeoutMs);
    QCOMPARE(cancelledAnswers, 0);
}

TestSecretServiceLockedKeyring::Dismissal TestSecretServiceLockedKeyring::dismissalTaken(FakePrompterProcess &prompter)
{
    QDBusConnectionInterface *bus = keyring_->bus().connection().interface();
    Dismissal dismissal = Dismissal::NotTaken;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            if (!bus->isServiceRegistered(PrivateKeyring::SecretsName).value())
                dismissal = Dismissal::KeyringEnded;
            else if (prompter.calls().contains(QStringLiteral("StopPrompting")))
                dismissal = Dismissal::PrompterStopped;
            return dismissal != Dismissal::NotTaken;
        },
        PromptTimeoutMs));
    return dismissal != Dismissal::NotTaken && keyring_->lock() ? dismissal : Dismissal::NotTaken;
}

// The tolerance of libsecret's criticals lets nothing else through.
void TestSecretServiceLockedKeyring::aCriticalOutsideLibsecretStaysFatal()
{
    const SelfAsChild::Run child = SelfAsChild::run({QString::fromLatin1(CriticalChild)});
    QVERIFY2(!child.failure.isEmpty(), "a critical raised outside libsecret was let through");
    QVERIFY2(child.failure.contains(QLatin1String("g_task_return_error: assertion 'error != NULL' failed")),
             qPrintable(child.failure));
    QVERIFY(!child.lines.contains(QStringLiteral("went on")));
}

int main(int argc, char *argv[])
{
    return SelfAsChild::main<TestSecretServiceLockedKeyring>(argc, argv, CriticalChild, &criticalOutsideLibsecret);
}
#include "tst_SecretServiceLockedKeyring.moc"

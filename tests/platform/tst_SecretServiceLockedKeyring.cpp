// The Secret Service store against a login keyring that is locked (a private gnome-keyring on a
// session bus of the test's own): storing into it, or reading an item from it, makes the keyring
// ask the person to unlock it through the system prompter: none at all, one whose dialog is
// cancelled, or one that never answers.
#include "platform/SecretServiceKeychainStore.h"
#include "support/FakeClock.h"
#include "support/FakePrompterProcess.h"
#include "support/FakeScheduler.h"
#include "support/KeychainWaits.h"
#include "support/LogCapture.h"
#include "support/PrivateKeyring.h"

#include <QTest>
#include <memory>

namespace {
const KeychainQuery Saved{QStringLiteral("locked-test"), QByteArray("saved"), QString(), QByteArray()};
const KeychainQuery Added{QStringLiteral("locked-test"), QByteArray("added"), QString(), QByteArray()};
constexpr int PromptTimeoutMs = 30000;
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
    void unansweredPromptIsGivenUpAtTheLimit();
    void callsWaitingAtTheEndAreCancelled();

private:
    std::unique_ptr<PrivateKeyring> keyring_;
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
    QCOMPARE(dismissing.calls(), prompts);
}

// A prompt nobody answers holds the call only until the limit: then it fails, and libsecret is told
// to stop waiting (the keyring dismisses its prompt).
void TestSecretServiceLockedKeyring::unansweredPromptIsGivenUpAtTheLimit()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    FakePrompterProcess silent(keyring_->bus(), FakePrompterProcess::Mode::Never);
    QVERIFY2(silent.start(), qPrintable(keyring_->why()));
    LogCapture log;
    SecretServiceKeychainStore store;
    int status = 1;
    store.start(KeychainStore::Operation::Add, Added, "new", [&status](int answered, const QByteArray &) {
        status = answered;
    });
    QTRY_VERIFY_WITH_TIMEOUT(silent.calls().contains(QStringLiteral("BeginPrompting")), PromptTimeoutMs);
    scheduler.advance(SecretServiceKeychainStore::CallLimitMs - 1);
    QCOMPARE(status, 1);
    QCOMPARE(SecretServiceKeychainStore::pendingCount(), 1);
    scheduler.advance(1);
    QCOMPARE(status, int(KeychainStore::IOError));
    QCOMPARE(SecretServiceKeychainStore::pendingCount(), 0);
    QCOMPARE(log.errors(), QStringList{"Secret Service did not answer about locked-test within 60 s: given up"});
}

// At the end of the program a call still waiting is cancelled; its answer is dropped.
void TestSecretServiceLockedKeyring::callsWaitingAtTheEndAreCancelled()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    FakePrompterProcess silent(keyring_->bus(), FakePrompterProcess::Mode::Never);
    QVERIFY2(silent.start(), qPrintable(keyring_->why()));
    SecretServiceKeychainStore store;
    bool answered = false;
    store.start(KeychainStore::Operation::CopyMatching, Saved, QByteArray(),
                [&answered](int, const QByteArray &) { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(silent.calls().contains(QStringLiteral("BeginPrompting")), PromptTimeoutMs);
    SecretServiceKeychainStore::cancelAll();
    QCOMPARE(SecretServiceKeychainStore::pendingCount(), 0);
    QCOMPARE(scheduler.pendingCount(), 0); // its limit went with it
    scheduler.advance(SecretServiceKeychainStore::CallLimitMs);
    QVERIFY(!answered);
}

QTEST_GUILESS_MAIN(TestSecretServiceLockedKeyring)
#include "tst_SecretServiceLockedKeyring.moc"

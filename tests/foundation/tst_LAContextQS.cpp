// Biometric unlock against a stand-in fprintd on a private system bus: the reader found or not,
// and a verification through the prompt with the test as the finger.
#include "foundation/FingerprintUnlock.h"
#include "foundation/LAContextQS.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/WidgetAlertPresenter.h"
#include "platform/FprintdClient.h"
#include "platform/FprintdReplies.h"
#include "platform/MainThread.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Window.h"
#include "support/FakeFprintdProcess.h"
#include "support/PrivateSystemBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
// The title every prompt must carry; prompt() only accepts a visible alert whose title equals this
// text.
const QString Reason = QStringLiteral("Please authenticate to watch videos");
// The prompt's message when it first appears; the "unknown status" row shows it is also kept when
// the reader sends a status the unlock does not know.
const QString Waiting = QStringLiteral("Touch the fingerprint reader");
// The reader's object path, used here only to address the spoofed VerifyStatus signal.
const QString DevicePath = QStringLiteral("/net/reactivated/Fprint/Device/0");
// The calls FakeFprintdProcess records for one whole verification, in order: the device is found,
// claimed, started and then stopped and released whether the finger matched, failed or was
// cancelled.
const QStringList Verification{"GetDefaultDevice", "Claim ''", "VerifyStart any", "VerifyStop", "Release"};

// What the closures of one attempt did, and on which thread.
struct Ran
{
    // Each closure appends its name as it runs, so a correct attempt leaves exactly one entry, and
    // a second entry means an attempt was decided twice.
    QStringList closures;
    // Sticky flag: once any closure has run off the main thread it stays true, so a single stray
    // call is caught even if later ones are on the main thread.
    bool offMain = false;

    // The closures capture this, so the Ran must outlive every call of them; each test keeps its
    // Ran on the stack until its checks are done.
    std::function<void()> success()
    {
        return [this] {
            offMain = offMain || !isMainThread();
            closures << QStringLiteral("success");
        };
    }
    std::function<void()> failure()
    {
        return [this] {
            offMain = offMain || !isMainThread();
            closures << QStringLiteral("failure");
        };
    }
};

// Returns the alert only when exactly one is visible and its title is Reason; with none, more than
// one or another title it returns null, so a stray or duplicate alert fails the checks that use
// it.
AlertView *prompt()
{
    const QList<AlertView *> alerts = AlertView::visibleAlerts();
    return alerts.size() == 1 && alerts.constFirst()->title() == Reason ? alerts.constFirst() : nullptr;
}
} // namespace

class TestLAContextQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void withoutAnUnlockEveryAttemptSucceedsAtOnce();
    void withoutAReaderEveryAttemptSucceedsAtOnce_data();
    void withoutAReaderEveryAttemptSucceedsAtOnce();
    void attemptBeforeTheFirstAnswerWaitsForIt();
    void verification_data();
    void verification();
    void serviceGoneMidVerifyFailsThenUnlocksWithoutPrompt();
    void statusFromAnotherSenderIsIgnored();
    void secondAttemptWhileVerifyingFails();
    void readerArrivingLaterIsFoundAndAnnounced();

private:
    // Starts the stand-in service, then the unlock, and waits for its first answer.
    void startWithReader(const FakeFprintdProcess::Options &options = {});
    // Polls the call log until the reader has been told to start verifying, printing the whole log
    // joined by '|' if it times out.
    void waitForVerifyStart();
    // The calls the service answered since `from`.
    QStringList callsSince(qsizetype from) { return fake_->calls().mid(from); }

    // Created once in initTestCase and kept for the whole run, so every FakeFprintdProcess and
    // every unlock of every test meets on the same private bus.
    std::unique_ptr<PrivateSystemBus> bus_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<WidgetAlertPresenter> alerts_;
    std::unique_ptr<FakeFprintdProcess> fake_;
    std::unique_ptr<FingerprintUnlock> unlock_;
    // Counts AvailabilityChangedNotification posts; the observer is added once for the run and
    // init() sets the count back to zero before each test.
    int announcements_ = 0;
};

void TestLAContextQS::initTestCase()
{
    // Before anything reaches for the system bus.
    bus_ = std::make_unique<PrivateSystemBus>();
    // Without the private bus no test can run, so the whole case fails here, giving the bus's own
    // error text.
    QVERIFY2(bus_->isRunning(), qPrintable(bus_->error()));
    // With animations off, a prompt shown or dismissed is there or gone at once; the checks right
    // after an attempt look for the prompt without waiting.
    Animations::setEnabled(false);
    // The observer is owned by the test object, so it stays for every test and counts
    // announcements made by any unlock.
    NSNotificationCenterQS::addObserverOwnedBy(this, LAContextQS::AvailabilityChangedNotification,
                                               [this](const Notification &) { ++announcements_; });
}

void TestLAContextQS::init()
{
    // Each test gets a fresh key window of phone size and a fresh alert presenter for the prompt
    // to appear in.
    window_ = std::make_unique<Window>();
    window_->resize(375, 667);
    window_->makeKeyAndVisible();
    alerts_ = std::make_unique<WidgetAlertPresenter>();
    announcements_ = 0;
}

void TestLAContextQS::cleanup()
{
    // The unlock is destroyed before the fake service it talks to, and leftover alerts are
    // dismissed before the presenter and window go, so the next test starts with no unlock,
    // service or visible alert.
    unlock_.reset();
    fake_.reset();
    for (AlertView *alert : AlertView::visibleAlerts())
        alert->dismiss(false);
    alerts_.reset();
    window_.reset();
}

void TestLAContextQS::startWithReader(const FakeFprintdProcess::Options &options)
{
    // Default options give a reader with enrolled prints that accepts the claim; the verification
    // rows pass a reader flag, the enrolled finger names and the name of the error that refuses
    // the claim.
    fake_ = std::make_unique<FakeFprintdProcess>(options);
    QVERIFY(fake_->start());
    unlock_ = std::make_unique<FingerprintUnlock>();
    // The unlock looks for the reader as it is built; waiting for its first answer here means
    // supportsTouchId() already reflects the fake service when the test goes on.
    QTRY_VERIFY(unlock_->hasAnswered());
}

void TestLAContextQS::waitForVerifyStart()
{
    QTRY_VERIFY2(fake_->calls().contains(QStringLiteral("VerifyStart any")), qPrintable(fake_->calls().join('|')));
}

void TestLAContextQS::withoutAnUnlockEveryAttemptSucceedsAtOnce()
{
    // No FingerprintUnlock exists now, so there is no current one and Touch ID is reported
    // unsupported.
    QVERIFY(!FingerprintUnlock::current());
    QVERIFY(!LAContextQS::supportsTouchId());
    Ran ran;
    LAContextQS::attemptTouchAuthForReason(Reason, ran.success(), ran.failure());
    // Before returning, on this thread, with no prompt.
    QCOMPARE(ran.closures, QStringList{"success"});
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    // An attempt with empty closures must also return without crashing when nothing is there to
    // call.
    LAContextQS::attemptTouchAuthForReason(QStringLiteral("Please confirm your ID"), {}, {});
}

void TestLAContextQS::withoutAReaderEveryAttemptSucceedsAtOnce_data()
{
    QTest::addColumn<QString>("service"); // "none", "dead bus", or the stand-in's options
    QTest::addColumn<bool>("reader");
    QTest::addColumn<QStringList>("fingers");
    QTest::addColumn<QStringList>("asked");

    QTest::newRow("no service") << "none" << false << QStringList() << QStringList();
    QTest::newRow("no system bus") << "dead bus" << false << QStringList() << QStringList();
    QTest::newRow("no reader") << "fake" << false << QStringList()
                               << QStringList{"GetDefaultDevice", "  refused: NoSuchDevice"};
    QTest::newRow("no prints") << "fake" << true << QStringList()
                               << QStringList{"GetDefaultDevice", "ListEnrolledFingers ''", "  refused: NoEnrolledPrints"};
}

void TestLAContextQS::withoutAReaderEveryAttemptSucceedsAtOnce()
{
    QFETCH(QString, service);
    QFETCH(bool, reader);
    QFETCH(QStringList, fingers);
    QFETCH(QStringList, asked);
    if (service == QLatin1String("fake")) {
        // A fake service is started from the row's reader flag and finger list, with no claim
        // refusal.
        fake_ = std::make_unique<FakeFprintdProcess>(FakeFprintdProcess::Options{reader, fingers, {}});
        QVERIFY(fake_->start());
    }
    // A connection to a socket path that does not exist never connects, so the unlock gets a bus
    // on which nothing can answer.
    if (service == QLatin1String("dead bus"))
        unlock_ = std::make_unique<FingerprintUnlock>(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/reelcast-bus"), QStringLiteral("dead")));
    else
        unlock_ = std::make_unique<FingerprintUnlock>();
    // Building a FingerprintUnlock makes it the current one at once, before it has any answer.
    QCOMPARE(FingerprintUnlock::current(), unlock_.get());
    QTRY_VERIFY(unlock_->hasAnswered());
    QVERIFY(!LAContextQS::supportsTouchId());
    // The first answer is announced once even when it is "no reader".
    QCOMPARE(announcements_, 1);

    Ran ran;
    LAContextQS::attemptTouchAuthForReason(Reason, ran.success(), ran.failure());
    QCOMPARE(ran.closures, QStringList{"success"});
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    if (fake_) {
        // Gives any late Claim time to reach the call log before it is compared.
        QTest::qWait(100); // no claim may follow
        QCOMPARE(fake_->calls(), asked);
    }
}

void TestLAContextQS::attemptBeforeTheFirstAnswerWaitsForIt()
{
    unlock_ = std::make_unique<FingerprintUnlock>();
    Ran ran;
    LAContextQS::attemptTouchAuthForReason(Reason, ran.success(), ran.failure());
    // An attempt may only be decided before it returns if the unlock had already answered;
    // otherwise it must wait, and with no service running the answer is "no reader", so it then
    // succeeds.
    QVERIFY(ran.closures.isEmpty() || unlock_->hasAnswered());
    QTRY_COMPARE(ran.closures, QStringList{"success"});
    QVERIFY(AlertView::visibleAlerts().isEmpty());
}

void TestLAContextQS::verification_data()
{
    QTest::addColumn<QString>("refuseClaim");
    QTest::addColumn<QStringList>("finger"); // statuses sent ("result done"), or "cancel": the prompt's button
    QTest::addColumn<QStringList>("prompts"); // the prompt's message after each step that does not end it
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("asked");

    // After a failure without a comparison the reader is looked for again.
    const QStringList lookedForAgain{"GetDefaultDevice", "ListEnrolledFingers ''"};
    // A match that ends the verification ("true" is the done flag) calls only success, and the
    // usual five calls are made.
    QTest::newRow("match") << QString() << QStringList{"verify-match true"} << QStringList() << "success"
                           << Verification;
    QTest::newRow("no match") << QString() << QStringList{"verify-no-match true"} << QStringList() << "failure"
                              << Verification;
    // Statuses with done false keep the prompt up and change its message, one message per retry,
    // before the final match decides.
    QTest::newRow("retries then match")
        << QString() << QStringList{"verify-swipe-too-short false", "verify-retry-scan false", "verify-match true"}
        << QStringList{"Swipe too short. Swipe your finger again.", "Your finger was not read. Touch the reader again."}
        << "success" << Verification;
    QTest::newRow("unknown status, then no match")
        << QString() << QStringList{"verify-something-new false", "verify-no-match true"} << QStringList{Waiting}
        << "failure" << Verification;
    // An unplugged reader fails the attempt, and after the release the reader is looked for again,
    // adding two more calls.
    QTest::newRow("reader unplugged") << QString() << QStringList{"verify-disconnected true"} << QStringList()
                                      << "failure" << Verification + lookedForAgain;
    // Pressing Cancel still stops the verification and releases the reader, with no lookup
    // afterwards.
    QTest::newRow("cancelled") << QString() << QStringList{"cancel"} << QStringList() << "failure" << Verification;
    // A refused claim means no verification is started; the log shows the refusal with its error
    // name, then the reader is looked for again.
    QTest::newRow("claim refused") << QStringLiteral("AlreadyInUse") << QStringList() << QStringList() << "failure"
                                   << QStringList{"GetDefaultDevice", "Claim ''", "  refused: AlreadyInUse"} +
                                          lookedForAgain;
    QTest::newRow("not allowed") << QStringLiteral("PermissionDenied") << QStringList() << QStringList() << "failure"
                                 << QStringList{"GetDefaultDevice", "Claim ''", "  refused: PermissionDenied"} +
                                        lookedForAgain;
}

void TestLAContextQS::verification()
{
    QFETCH(QString, refuseClaim);
    QFETCH(QStringList, finger);
    QFETCH(QStringList, prompts);
    QFETCH(QString, outcome);
    QFETCH(QStringList, asked);
    // One enrolled finger and the row's claim refusal, if any.
    startWithReader({true, {QStringLiteral("right-index-finger")}, refuseClaim});
    QVERIFY(LAContextQS::supportsTouchId());
    QCOMPARE(announcements_, 1);
    // The calls of the startup lookup are already in the log; counting from here compares only
    // what this attempt caused.
    const qsizetype before = fake_->calls().size();

    Ran ran;
    LAContextQS::attemptTouchAuthForReason(Reason, ran.success(), ran.failure());
    // The prompt is up and nothing is decided yet.
    QVERIFY(ran.closures.isEmpty());
    QVERIFY(prompt());
    QCOMPARE(prompt()->message(), Waiting);
    QCOMPARE(prompt()->buttonTitles(), QStringList{"Cancel"});

    // With a refused claim no VerifyStart ever comes, so there is nothing to wait for.
    if (refuseClaim.isEmpty())
        waitForVerifyStart();
    for (int i = 0; i < finger.size(); ++i) {
        if (finger.at(i) == QLatin1String("cancel")) {
            // The prompt's only button is Cancel, so clicking it cancels the attempt.
            QTest::mouseClick(prompt()->button(0), Qt::LeftButton);
            continue;
        }
        // A step such as "verify-match true" splits into the status name and its done flag.
        const QStringList status = finger.at(i).split(' ');
        fake_->sendStatus(status.at(0), status.at(1) == QLatin1String("true"));
        // prompts has one entry per step that leaves the prompt up; steps past its end are the
        // ones that close it, so their message is not checked.
        if (i < prompts.size())
            QTRY_VERIFY2(prompt() && prompt()->message() == prompts.at(i), qPrintable(prompts.at(i)));
    }
    // Exactly one closure, the expected one, and every closure on the main thread.
    QTRY_COMPARE(ran.closures, QStringList{outcome});
    QVERIFY(!ran.offMain);
    QTRY_VERIFY(AlertView::visibleAlerts().isEmpty());
    QTRY_COMPARE(callsSince(before), asked);
    // After the attempt, including any second lookup, the reader with its print is still found, so
    // Touch ID stays supported.
    QVERIFY(LAContextQS::supportsTouchId());
    // After the wait, neither a second closure, a further call nor a second announcement may have
    // come, since any lookup found the same answer.
    QTest::qWait(100); // nothing more may come
    QCOMPARE(ran.closures, QStringList{outcome});
    QCOMPARE(callsSince(before), asked);
    QCOMPARE(announcements_, 1);
}

void TestLAContextQS::serviceGoneMidVerifyFailsThenUnlocksWithoutPrompt()
{
    startWithReader();
    QVERIFY(LAContextQS::supportsTouchId());
    Ran ran;
    LAContextQS::attemptTouchAuthForReason(Reason, ran.success(), ran.failure());
    waitForVerifyStart();
    // The service goes away while the reader is verifying.
    fake_->quit();
    QTRY_COMPARE(ran.closures, QStringList{"failure"});
    QTRY_VERIFY(AlertView::visibleAlerts().isEmpty());
    // Looked for again: nobody answers now, so nobody is locked out.
    QTRY_VERIFY(!LAContextQS::supportsTouchId());
    // The second announcement is the change to "no reader".
    QCOMPARE(announcements_, 2);
    Ran again;
    LAContextQS::attemptTouchAuthForReason(Reason, again.success(), again.failure());
    // With no reader the next attempt succeeds before returning, and no prompt is shown.
    QCOMPARE(again.closures, QStringList{"success"});
    QVERIFY(AlertView::visibleAlerts().isEmpty());
}

void TestLAContextQS::statusFromAnotherSenderIsIgnored()
{
    startWithReader();
    Ran ran;
    LAContextQS::attemptTouchAuthForReason(Reason, ran.success(), ran.failure());
    waitForVerifyStart();
    // Anyone on the bus may send a signal with the reader's path and interface.
    QDBusConnection other = QDBusConnection::connectToBus(bus_->address(), QStringLiteral("spoof"));
    QVERIFY(other.isConnected());
    QDBusMessage spoof = QDBusMessage::createSignal(DevicePath, FprintdClient::DeviceInterface, QStringLiteral("VerifyStatus"));
    // A done match: if the unlock took it, the attempt would succeed.
    spoof << FprintdReplies::MatchResult << true;
    QVERIFY(other.send(spoof));
    // The spoof must neither decide the attempt nor close the prompt.
    QTest::qWait(200); // the spoof has arrived by now, and must change nothing
    QVERIFY(ran.closures.isEmpty());
    QVERIFY(prompt());
    // A real status from the service still ends the attempt, showing it was live all along.
    fake_->sendStatus(QStringLiteral("verify-no-match"), true);
    QTRY_COMPARE(ran.closures, QStringList{"failure"});
    QDBusConnection::disconnectFromBus(QStringLiteral("spoof"));
}

void TestLAContextQS::secondAttemptWhileVerifyingFails()
{
    startWithReader();
    Ran first;
    Ran second;
    LAContextQS::attemptTouchAuthForReason(Reason, first.success(), first.failure());
    waitForVerifyStart();
    // A second attempt while the first is verifying must fail without disturbing the first.
    LAContextQS::attemptTouchAuthForReason(Reason, second.success(), second.failure());
    QTRY_COMPARE(second.closures, QStringList{"failure"});
    QVERIFY(first.closures.isEmpty());
    QVERIFY(prompt());
    fake_->sendStatus(QStringLiteral("verify-match"), true);
    QTRY_COMPARE(first.closures, QStringList{"success"});
    // Only the first attempt ever claimed the reader.
    QCOMPARE(fake_->calls().count(QStringLiteral("Claim ''")), 1);
}

void TestLAContextQS::readerArrivingLaterIsFoundAndAnnounced()
{
    // No service is running yet, so the first answer is "no reader".
    unlock_ = std::make_unique<FingerprintUnlock>();
    QTRY_VERIFY(unlock_->hasAnswered());
    QVERIFY(!LAContextQS::supportsTouchId());
    QCOMPARE(announcements_, 1);
    // The service starting is enough: nobody has to ask.
    fake_ = std::make_unique<FakeFprintdProcess>();
    QVERIFY(fake_->start());
    // The unlock notices the service coming onto the bus by itself and finds the reader, giving
    // the second announcement.
    QTRY_VERIFY(LAContextQS::supportsTouchId());
    QCOMPARE(announcements_, 2);
    // Asked again, the same answer is not announced again.
    LAContextQS::lookForReader();
    // The second ListEnrolledFingers shows the new lookup has run; the first came when the service
    // appeared.
    QTRY_COMPARE(fake_->calls().count(QStringLiteral("ListEnrolledFingers ''")), 2);
    // Gives a late announcement time to arrive before the count is checked.
    QTest::qWait(100);
    QCOMPARE(announcements_, 2);
}

QTEST_MAIN(TestLAContextQS)
#include "tst_LAContextQS.moc"

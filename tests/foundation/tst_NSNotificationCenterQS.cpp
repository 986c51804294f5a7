/*
 * Tests NSNotificationCenterQS: observers registered by object or owned by an object, posts from
 * the main thread and from background threads, and removal. init registers observer_ for QS_Test
 * with a closure that records each delivery in received_, including whether it ran on the main
 * thread. cleanup removes that observer and resets the default NotificationCenter, so no
 * registration leaks into the next test. A post on the main thread runs the observers at once,
 * while a post from another thread is deferred to the main loop, which is why those tests wait
 * with the QTRY_ macros. LogCapture shows which posts were logged as deferred.
 */
#include "foundation/NSNotificationCenterQS.h"
#include "support/LogCapture.h"

#include <QTest>
#include <QThread>
#include <memory>
#include <optional>

namespace {

// Runs fn on a thread of its own and waits for it without letting the main loop run.
void onBackgroundThread(const std::function<void()> &fn)
{
    // wait blocks this thread without running events, so any post fn makes stays queued until the
    // test spins the event loop.
    std::unique_ptr<QThread> thread(QThread::create(fn));
    thread->start();
    thread->wait();
}

// One delivered notification as the observer closure from init saw it.
struct Received
{
    QString name;
    QObject *sender = nullptr;
    QVariantMap userInfo;
    // True when the closure ran on the thread of the test object, which is the main thread.
    bool onMain = false;
};

} // namespace

class TestNSNotificationCenterQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void mainThreadPostIsDeliveredAtOnceAndLogsNothing();
    void backgroundPostWithoutSenderLogsAndIsDeliveredOnMain();
    void backgroundPostWithSenderCarriesSenderAndUserInfo();
    void backgroundPostDroppedWhenSenderGone();
    void deferredPostsKeepTheirOrder();
    void ownerRemovalStopsAllItsClosures();
    void ownerWithoutClosuresCanBeRemoved();
    void destroyedOwnerClosuresNeverRun();
    void destroyedObserverNeverCalled();
    void removeObserverOnMainThreadFromBackground();

private:
    std::optional<LogCapture> log_;
    QList<Received> received_;
    QObject observer_;
};

void TestNSNotificationCenterQS::init()
{
    log_.emplace();
    received_.clear();
    NSNotificationCenterQS::addObserver(&observer_, "QS_Test", [this](const Notification &n) {
        // thread() is the test object's thread, the main one, so onMain records where the delivery
        // happened.
        received_.append({n.name, n.object.data(), n.userInfo, QThread::currentThread() == thread()});
    });
}

void TestNSNotificationCenterQS::cleanup()
{
    log_.reset();
    NSNotificationCenterQS::removeObserver(&observer_);
    // Resetting the default center after removing the observer clears whatever state other tests
    // left in it.
    NotificationCenter::defaultCenter().reset();
}

void TestNSNotificationCenterQS::mainThreadPostIsDeliveredAtOnceAndLogsNothing()
{
    // A post on the main thread runs the observers before it returns, so received_ can be checked
    // at once without an event loop.
    NSNotificationCenterQS::postNotificationName("QS_Test", nullptr);
    QCOMPARE(received_.size(), 1);
    QCOMPARE(received_[0].sender, nullptr);
    QVERIFY(received_[0].userInfo.isEmpty());
    QObject sender;
    NSNotificationCenterQS::postNotificationName("QS_Test", &sender, {{"a", 1}});
    QCOMPARE(received_.size(), 2);
    QCOMPARE(received_[1].sender, &sender);
    QCOMPARE(received_[1].userInfo, (QVariantMap{{"a", 1}}));
    QVERIFY(log_->lines().isEmpty());
}

void TestNSNotificationCenterQS::backgroundPostWithoutSenderLogsAndIsDeliveredOnMain()
{
    onBackgroundThread([] { NSNotificationCenterQS::postNotificationName("QS_Test", nullptr); });
    // A background post without a sender is logged twice, once as dangerous and once as deferred,
    // and nothing arrives before the main loop runs.
    QCOMPARE(log_->lines(),
             (QStringList{"1 DangerousNotification - deferring, but without a sender object: QS_Test",
                          "4 deferring notification QS_Test to main thread"}));
    QVERIFY(received_.isEmpty());
    // QTRY_COMPARE spins the event loop, which delivers the deferred post.
    QTRY_COMPARE(received_.size(), 1);
    QCOMPARE(received_[0].sender, nullptr);
    QVERIFY(received_[0].userInfo.isEmpty());
    QVERIFY(received_[0].onMain);
}

void TestNSNotificationCenterQS::backgroundPostWithSenderCarriesSenderAndUserInfo()
{
    QObject sender;
    onBackgroundThread([&] {
        // A dictionary made here and let go still arrives: it travels by value.
        NSNotificationCenterQS::postNotificationName("QS_Test", &sender, QVariantMap{{"k", "v"}});
    });
    // With a sender, only the deferral is logged.
    QCOMPARE(log_->lines(), QStringList{"4 deferring notification QS_Test to main thread"});
    QTRY_COMPARE(received_.size(), 1);
    QCOMPARE(received_[0].sender, &sender);
    QCOMPARE(received_[0].userInfo, (QVariantMap{{"k", "v"}}));
    QVERIFY(received_[0].onMain);
}

void TestNSNotificationCenterQS::backgroundPostDroppedWhenSenderGone()
{
    auto *sender = new QObject;
    QObject survivor;
    onBackgroundThread([&] {
        NSNotificationCenterQS::postNotificationName("QS_Test", sender, {{"which", "gone"}});
        NSNotificationCenterQS::postNotificationName("QS_Test", &survivor, {{"which", "survivor"}});
    });
    // Deleting the sender before the loop runs drops its post, while the post from the living
    // survivor still arrives.
    delete sender; // before the main loop gets to the posts
    QTRY_COMPARE(received_.size(), 1);
    // An extra processEvents shows that the dropped post doesn't turn up late.
    QCoreApplication::processEvents();
    QCOMPARE(received_.size(), 1);
    QCOMPARE(received_[0].userInfo.value("which").toString(), QString("survivor"));
}

void TestNSNotificationCenterQS::deferredPostsKeepTheirOrder()
{
    QObject sender;
    constexpr int count = 100;
    onBackgroundThread([&] {
        for (int i = 0; i < count; ++i)
            NSNotificationCenterQS::postNotificationName("QS_Test", &sender, {{"i", i}});
    });
    // All 100 deferred posts arrive in the order they were made.
    QTRY_COMPARE(received_.size(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(received_[i].userInfo.value("i").toInt(), i);
}

void TestNSNotificationCenterQS::ownerRemovalStopsAllItsClosures()
{
    QObject owner, other;
    QStringList runs;
    // addObserverOwnedBy ties a closure to an owner; the addObserver call with the same object
    // also counts as that owner's registration when it is removed.
    NSNotificationCenterQS::addObserverOwnedBy(&owner, "QS_A", [&](const Notification &) { runs << "owner-A"; });
    NSNotificationCenterQS::addObserverOwnedBy(&owner, "QS_B", [&](const Notification &) { runs << "owner-B"; });
    NSNotificationCenterQS::addObserver(&owner, "QS_A", [&](const Notification &) { runs << "owner-object"; });
    NSNotificationCenterQS::addObserverOwnedBy(&other, "QS_A", [&](const Notification &) { runs << "other-A"; });
    NSNotificationCenterQS::postNotificationName("QS_A", nullptr);
    NSNotificationCenterQS::postNotificationName("QS_B", nullptr);
    // For one name, the observers run in registration order whatever way they were added.
    QCOMPARE(runs, (QStringList{"owner-A", "owner-object", "other-A", "owner-B"}));

    // A post already handed to the main thread does not reach a closure removed before it runs.
    onBackgroundThread([&] { NSNotificationCenterQS::postNotificationName("QS_A", &other); });
    runs.clear();
    NSNotificationCenterQS::removeObserver(&owner);
    NSNotificationCenterQS::removeObserver(&owner); // harmless
    NSNotificationCenterQS::postNotificationName("QS_A", nullptr);
    NSNotificationCenterQS::postNotificationName("QS_B", nullptr);
    QTRY_COMPARE(runs, (QStringList{"other-A", "other-A"}));

    // The owner can register again after a removal.
    runs.clear();
    NSNotificationCenterQS::addObserverOwnedBy(&owner, "QS_B", [&](const Notification &) { runs << "again"; });
    NSNotificationCenterQS::postNotificationName("QS_B", nullptr);
    QCOMPARE(runs, QStringList{"again"});
}

void TestNSNotificationCenterQS::ownerWithoutClosuresCanBeRemoved()
{
    QObject owner;
    int runs = 0;
    NSNotificationCenterQS::addObserver(&owner, "QS_A", [&](const Notification &) { ++runs; });
    NSNotificationCenterQS::removeObserver(&owner);
    NSNotificationCenterQS::postNotificationName("QS_A", nullptr);
    QCOMPARE(runs, 0);
    QVERIFY(owner.children().isEmpty()); // no token list made for an owner without closures
    // A null owner is accepted by removeObserver.
    NSNotificationCenterQS::removeObserver(nullptr);
}

void TestNSNotificationCenterQS::destroyedOwnerClosuresNeverRun()
{
    auto *owner = new QObject;
    int runs = 0;
    // The closure uses owner, so runs staying at 1 after the delete shows that deleting the owner
    // alone keeps the closure from running.
    NSNotificationCenterQS::addObserverOwnedBy(owner, "QS_A", [&runs, owner](const Notification &) {
        owner->setObjectName("touched");
        ++runs;
    });
    NSNotificationCenterQS::postNotificationName("QS_A", nullptr);
    QCOMPARE(runs, 1);
    delete owner; // without removing itself
    NSNotificationCenterQS::postNotificationName("QS_A", nullptr);
    QCOMPARE(runs, 1);
}

void TestNSNotificationCenterQS::destroyedObserverNeverCalled()
{
    auto *observer = new QObject;
    int calls = 0;
    NSNotificationCenterQS::addObserver(observer, "QS_A", [&calls, observer](const Notification &) {
        observer->setObjectName("touched");
        ++calls;
    });
    QObject sender;
    onBackgroundThread([&] { NSNotificationCenterQS::postNotificationName("QS_A", &sender); });
    // Deleting the observer while a deferred post waits must keep both that post and later direct
    // posts from calling its closure.
    delete observer; // a deferred post is waiting for the main loop
    QCoreApplication::processEvents();
    NSNotificationCenterQS::postNotificationName("QS_A", &sender);
    QCOMPARE(calls, 0);
}

void TestNSNotificationCenterQS::removeObserverOnMainThreadFromBackground()
{
    QObject owner;
    int runs = 0;
    NSNotificationCenterQS::addObserver(&owner, "QS_A", [&](const Notification &) { ++runs; });
    NSNotificationCenterQS::addObserverOwnedBy(&owner, "QS_A", [&](const Notification &) { ++runs; });
    std::unique_ptr<QThread> thread(
        QThread::create([&] { NSNotificationCenterQS::removeObserverOnMainThread(&owner); }));
    thread->start();
    QTRY_VERIFY(thread->isFinished()); // it waits for the main loop, which QTRY keeps running
    NSNotificationCenterQS::postNotificationName("QS_A", nullptr);
    QCOMPARE(runs, 0);
    NSNotificationCenterQS::removeObserverOnMainThread(&owner); // on the main thread: runs at once
}

QTEST_GUILESS_MAIN(TestNSNotificationCenterQS)
#include "tst_NSNotificationCenterQS.moc"

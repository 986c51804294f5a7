/*
 * Tests NotificationCenter::defaultCenter(), the shared centre. It covers delivery by name and
 * sender, removal by observer or by token, destroyed observers and senders, changes made during a
 * delivery, where closure observers run, and concurrent use. cleanup() resets the centre after
 * each test, so no registration carries over to the next one. addObserver ties a callback to a
 * QObject. addObserverForName returns a Token, and a token of 0 is used here to mean none.
 * Closures posted from another thread run later on the main thread.
 */
#include "platform/NotificationCenter.h"

#include <QAtomicInt>
#include <QTest>
#include <QThread>
#include <memory>
#include <vector>

class TestNotificationCenter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void deliversByNameAndSender();
    void removeObserverEndsAllItsRegistrations();
    void destroyedObserverIsNeverCalled();
    void observerDestroyedDuringDelivery();
    void removalDuringDeliverySkipsTheRemoved();
    void additionDuringDeliveryWaitsForNextPost();
    void closureObserverRunsOnMainThread();
    void closureRemovedBeforeQueuedRunIsSkipped();
    void concurrentRegistration();
    void releasedCallbackMayRemoveObservers_data();
    void releasedCallbackMayRemoveObservers();
};

namespace {
// Removes its own registration when destroyed, as screens and remotes do.
class SelfRemoving
{
public:
    // Registers a no-op closure for "Self" when built; its destructor removes that token and then
    // sets *destroyed.
    explicit SelfRemoving(bool *destroyed)
        : destroyed_(destroyed)
        , token_(NotificationCenter::defaultCenter().addObserverForName("Self", nullptr, [](const Notification &) {}))
    {
    }
    ~SelfRemoving()
    {
        NotificationCenter::defaultCenter().removeObserver(token_);
        *destroyed_ = true;
    }

private:
    bool *destroyed_;
    NotificationCenter::Token token_;
};
} // namespace

// Four ways the centre may drop a callback that holds the last reference to a SelfRemoving.
void TestNotificationCenter::releasedCallbackMayRemoveObservers_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("by token") << "token";
    QTest::newRow("by observer") << "observer";
    QTest::newRow("observer destroyed, then a post") << "destroyed";
    QTest::newRow("reset") << "reset";
}

// A callback can hold the last reference to an object that removes observers in its destructor:
// releasing the callback must not happen while the registrations are locked or being changed.
void TestNotificationCenter::releasedCallbackMayRemoveObservers()
{
    QFETCH(QString, how);
    auto &center = NotificationCenter::defaultCenter();
    bool destroyed = false;
    // After held.reset() below, the captured copy inside the registration is the only owner, so
    // dropping the callback runs ~SelfRemoving, which calls removeObserver again from inside the
    // centre.
    auto held = std::make_shared<SelfRemoving>(&destroyed);
    auto observer = std::make_unique<QObject>();
    NotificationCenter::Token token = 0;
    if (how == "token")
        token = center.addObserverForName("Held", nullptr, [held](const Notification &) {});
    else
        center.addObserver(observer.get(), "Held", [held](const Notification &) {});
    held.reset();
    int others = 0;
    // A second registration under the same observer, so removal by observer has more than one
    // entry to drop.
    center.addObserver(observer.get(), "Other", [&](const Notification &) { ++others; });

    if (how == "token")
        center.removeObserver(token);
    else if (how == "observer")
        center.removeObserver(observer.get());
    else if (how == "destroyed") {
        // The observer goes without being removed; the following post finds its registration dead
        // and drops the callback then.
        observer.reset();
        center.post("Held");
    } else
        center.reset();
    // The callback has been released, and SelfRemoving's nested removal has run.
    QVERIFY(destroyed);
    // The centre still works.
    QObject again;
    // A fresh registration must still be delivered after the nested removal, so the centre has
    // been left usable.
    int delivered = 0;
    center.addObserver(&again, "After", [&](const Notification &) { ++delivered; });
    center.post("After");
    QCOMPARE(delivered, 1);
}

void TestNotificationCenter::cleanup()
{
    NotificationCenter::defaultCenter().reset();
}

void TestNotificationCenter::deliversByNameAndSender()
{
    auto &center = NotificationCenter::defaultCenter();
    QObject observer, senderA, senderB;
    QStringList got;
    // Registrations: any sender; only senderA; an empty name, which matches every name; and a
    // closure for "B" from senderB.
    center.addObserver(&observer, "A", [&](const Notification &n) { got << "any:" + n.name; });
    center.addObserver(&observer, "A", [&](const Notification &n) { got << "fromA:" + n.name; }, &senderA);
    center.addObserver(&observer, QString(), [&](const Notification &n) { got << "all:" + n.name; });
    const auto token = center.addObserverForName("B", &senderB, [&](const Notification &n) {
        got << "closure:" + n.name + ":" + n.userInfo.value("k").toString();
    });
    // A real token is never 0, which lets 0 stand for "no token".
    QVERIFY(token != 0);

    // Callbacks run in the order they were registered.
    center.post("A", &senderA);
    QCOMPARE(got, (QStringList{"any:A", "fromA:A", "all:A"}));
    got.clear();
    // Posts from senderB or with no sender skip the registration filtered on senderA.
    center.post("A", &senderB);
    center.post("A");
    QCOMPARE(got, (QStringList{"any:A", "all:A", "any:A", "all:A"}));
    got.clear();
    // Posted on the main thread, the closure runs within post, so its entry is already in the list
    // when it is compared.
    center.post("B", &senderA, {{"k", "x"}});
    center.post("B", &senderB, {{"k", "y"}});
    QCOMPARE(got, (QStringList{"all:B", "all:B", "closure:B:y"}));
}

void TestNotificationCenter::removeObserverEndsAllItsRegistrations()
{
    auto &center = NotificationCenter::defaultCenter();
    QObject gone, stays;
    QStringList got;
    center.addObserver(&gone, "A", [&](const Notification &) { got << "gone-A"; });
    center.addObserver(&gone, "B", [&](const Notification &) { got << "gone-B"; });
    center.addObserver(&stays, "A", [&](const Notification &) { got << "stays-A"; });
    const auto token = center.addObserverForName("A", nullptr, [&](const Notification &) { got << "token-A"; });
    // Removal by observer ends both of gone's registrations, for "A" and "B", and leaves the
    // others in place.
    center.removeObserver(&gone);
    center.removeObserver(&gone); // harmless
    center.post("A");
    center.post("B");
    QCOMPARE(got, (QStringList{"stays-A", "token-A"}));
    got.clear();
    center.removeObserver(token);
    // Removing a token that is already gone does nothing.
    center.removeObserver(token);
    center.post("A");
    QCOMPARE(got, QStringList{"stays-A"});
}

void TestNotificationCenter::destroyedObserverIsNeverCalled()
{
    auto &center = NotificationCenter::defaultCenter();
    int calls = 0;
    // Allocated on the heap so it can be deleted while its registration still exists.
    auto *observer = new QObject;
    // The callback touches the observer: calling it after destruction would be a use after free.
    center.addObserver(observer, "A", [&calls, observer](const Notification &) {
        observer->setObjectName("seen");
        ++calls;
    });
    center.post("A");
    QCOMPARE(calls, 1);
    delete observer;
    center.post("A");
    QCOMPARE(calls, 1);

    // A registration filtered on a sender that has gone never matches a null sender.
    QObject other;
    auto *sender = new QObject;
    // Filtered on a sender that is deleted before the post; a post with no sender must not match
    // it.
    center.addObserver(&other, "A", [&](const Notification &) { ++calls; }, sender);
    delete sender;
    center.post("A");
    QCOMPARE(calls, 1);
}

void TestNotificationCenter::observerDestroyedDuringDelivery()
{
    auto &center = NotificationCenter::defaultCenter();
    auto *victim = new QObject;
    QObject killer;
    int victimCalls = 0;
    // killer is registered first and deletes victim within the same post, before victim's callback
    // would run.
    center.addObserver(&killer, "A", [&](const Notification &) { delete victim; });
    center.addObserver(victim, "A", [&victimCalls, victim](const Notification &) {
        victim->setObjectName("alive");
        ++victimCalls;
    });
    center.post("A");
    QCOMPARE(victimCalls, 0);
}

void TestNotificationCenter::removalDuringDeliverySkipsTheRemoved()
{
    auto &center = NotificationCenter::defaultCenter();
    QObject first, second;
    QStringList got;
    NotificationCenter::Token later = 0;
    // first removes second, the token and itself, so the second post finds no registration and
    // "first" appears once.
    center.addObserver(&first, "A", [&](const Notification &) {
        got << "first";
        center.removeObserver(&second);
        center.removeObserver(later);
        center.removeObserver(&first); // removing itself while running is fine
    });
    center.addObserver(&second, "A", [&](const Notification &) { got << "second"; });
    later = center.addObserverForName("A", nullptr, [&](const Notification &) { got << "token"; });
    center.post("A");
    center.post("A");
    QCOMPARE(got, QStringList{"first"});
}

void TestNotificationCenter::additionDuringDeliveryWaitsForNextPost()
{
    auto &center = NotificationCenter::defaultCenter();
    QObject observer;
    QStringList got;
    bool added = false;
    // The inner observer is added during delivery and must not run in that same post.
    center.addObserver(&observer, "A", [&](const Notification &) {
        got << "outer";
        if (!added) {
            added = true;
            center.addObserver(&observer, "A", [&](const Notification &) { got << "inner"; });
            center.post("B"); // nested posts are delivered at once
        }
    });
    center.addObserver(&observer, "B", [&](const Notification &) { got << "B"; });
    center.post("A");
    QCOMPARE(got, (QStringList{"outer", "B"}));
    got.clear();
    // On the next post added is true, so outer adds nothing more, and the observer added earlier
    // now runs after it.
    center.post("A");
    QCOMPARE(got, (QStringList{"outer", "inner"}));
}

void TestNotificationCenter::closureObserverRunsOnMainThread()
{
    auto &center = NotificationCenter::defaultCenter();
    QObject observer;
    QThread *objectThread = nullptr;
    QThread *closureThread = nullptr;
    int closureRuns = 0;
    // The object observer records the thread it ran on.
    center.addObserver(&observer, "A", [&](const Notification &) { objectThread = QThread::currentThread(); });
    center.addObserverForName("A", nullptr, [&](const Notification &n) {
        closureThread = QThread::currentThread();
        QCOMPARE(n.userInfo.value("n").toInt(), 5);
        ++closureRuns;
    });
    // Posts from a worker thread with userInfo {"n": 5}.
    std::unique_ptr<QThread> worker(QThread::create([&] { center.post("A", nullptr, {{"n", 5}}); }));
    worker->start();
    QVERIFY(worker->wait(5000));
    // The object observer ran on the posting thread; the closure waits for the main thread.
    QCOMPARE(objectThread, worker.get());
    // The worker has finished, but the closure is still queued for the main thread; QTRY_COMPARE
    // processes events until it runs.
    QCOMPARE(closureRuns, 0);
    QTRY_COMPARE(closureRuns, 1);
    QCOMPARE(closureThread, QThread::currentThread());
}

void TestNotificationCenter::closureRemovedBeforeQueuedRunIsSkipped()
{
    auto &center = NotificationCenter::defaultCenter();
    int runs = 0;
    const auto token = center.addObserverForName("A", nullptr, [&](const Notification &) { ++runs; });
    std::unique_ptr<QThread> worker(QThread::create([&] { center.post("A"); }));
    worker->start();
    QVERIFY(worker->wait(5000));
    // The token is removed before the main thread handles the queued run, so that run is dropped
    // when the events are processed below.
    center.removeObserver(token);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
}

void TestNotificationCenter::concurrentRegistration()
{
    auto &center = NotificationCenter::defaultCenter();
    QAtomicInt delivered;
    std::vector<std::unique_ptr<QThread>> threads;
    // Four threads each run 200 rounds with an observer on the stack. Odd rounds remove it
    // explicitly; even rounds leave it to its destruction at the end of the loop body.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([&] {
            for (int i = 0; i < 200; ++i) {
                QObject observer;
                center.addObserver(&observer, "A", [&](const Notification &) { delivered.ref(); });
                const auto token = center.addObserverForName("B", nullptr, [](const Notification &) {});
                center.post("A");
                center.removeObserver(token);
                if (i % 2)
                    center.removeObserver(&observer);
            }
        }));
        threads.back()->start();
    }
    // The main thread posts at the same time, and those posts can also reach the workers'
    // observers.
    for (int i = 0; i < 200; ++i)
        center.post("A");
    for (auto &t : threads)
        QVERIFY(t->wait(20000));
    // Four threads times 200 own posts is 800. It is a lower bound because main-thread posts add
    // more.
    QVERIFY(delivered.loadRelaxed() >= 800); // each thread's own observer saw its own post
    // Every registration has gone with its thread's observers.
    QObject probe;
    int calls = 0;
    center.addObserver(&probe, "A", [&](const Notification &) { ++calls; });
    // With every worker gone, a post reaches only probe and no worker callback increments
    // delivered.
    const int before = delivered.loadRelaxed();
    center.post("A");
    QCOMPARE(calls, 1);
    QCOMPARE(delivered.loadRelaxed(), before);
}

QTEST_GUILESS_MAIN(TestNotificationCenter)
#include "tst_NotificationCenter.moc"

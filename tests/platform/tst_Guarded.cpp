#include "platform/Guarded.h"

#include <QString>
#include <QtTest>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace {
struct Pair
{
    qint64 number = 0;
    qint64 negated = 0;
    QString text = QStringLiteral("0");
};
} // namespace

// A value shared between threads: whatever is read in one go agrees with itself.
class TestGuarded : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAndWritesFieldsAndWhole()
    {
        Guarded<Pair> guarded;
        QCOMPARE(guarded.get(&Pair::number), qint64(0));
        QCOMPARE(guarded.get(&Pair::text), QStringLiteral("0"));

        guarded.set(&Pair::text, QStringLiteral("seven"));
        QCOMPARE(guarded.get(&Pair::text), QStringLiteral("seven"));
        QCOMPARE(guarded.get(&Pair::number), qint64(0));

        guarded.set(Pair{3, -3, QStringLiteral("3")});
        const Pair whole = guarded.get();
        QCOMPARE(whole.number, qint64(3));
        QCOMPARE(whole.negated, qint64(-3));
        QCOMPARE(whole.text, QStringLiteral("3"));
    }

    void withChangesTheValueAndAnswersACopy()
    {
        Guarded<Pair> guarded;
        const qint64 before = guarded.with([](Pair &p) {
            const qint64 old = p.number;
            p.number = 10;
            p.negated = -10;
            return old;
        });
        QCOMPARE(before, qint64(0));

        // What with() answers is a copy: changing it leaves the guarded value alone.
        QString text = guarded.with([](const Pair &p) { return p.text; });
        text.append(QStringLiteral("changed"));
        QCOMPARE(guarded.get(&Pair::text), QStringLiteral("0"));

        const Guarded<Pair> &readOnly = guarded;
        QCOMPARE(readOnly.with([](const Pair &p) { return p.number + p.negated; }), qint64(0));
        QCOMPARE(readOnly.get(&Pair::number), qint64(10));

        guarded.with([](Pair &p) { p.text = QStringLiteral("void"); });
        QCOMPARE(guarded.get(&Pair::text), QStringLiteral("void"));
    }

    // One writer changes the three fields together while two readers read them, each in one go,
    // as fast as they can: no reader ever sees a pair from two different writes.
    void readersNeverSeeAHalfWrittenPair()
    {
        constexpr qint64 writes = 20000;
        Guarded<Pair> guarded;
        std::atomic<bool> done{false};
        std::atomic<qint64> disagreements{0};
        std::atomic<qint64> reads{0};
        std::atomic<int> readersStarted{0};

        auto reader = [&](bool whole) {
            qint64 last = 0;
            bool counted = false;
            while (!done.load()) {
                const Pair seen = whole ? guarded.get() : guarded.with([](const Pair &p) { return p; });
                if (seen.negated != -seen.number || seen.text != QString::number(seen.number) || seen.number < last)
                    ++disagreements;
                last = seen.number;
                ++reads;
                if (!std::exchange(counted, true))
                    ++readersStarted;
            }
        };
        std::vector<std::thread> readers;
        readers.emplace_back(reader, true);
        readers.emplace_back(reader, false);

        std::thread writer([&] {
            // The readers are reading before the first write.
            while (readersStarted.load() < 2)
                std::this_thread::yield();
            for (qint64 n = 1; n <= writes; ++n) {
                guarded.with([n](Pair &p) {
                    p.number = n;
                    p.text = QString::number(n);
                    p.negated = -n;
                });
            }
            done.store(true);
        });
        writer.join();
        for (std::thread &t : readers)
            t.join();

        QCOMPARE(disagreements.load(), qint64(0));
        QVERIFY(reads.load() >= 2);
        const Pair last = guarded.get();
        QCOMPARE(last.number, writes);
        QCOMPARE(last.negated, -writes);
        QCOMPARE(last.text, QString::number(writes));
    }
};

QTEST_GUILESS_MAIN(TestGuarded)
#include "tst_Guarded.moc"

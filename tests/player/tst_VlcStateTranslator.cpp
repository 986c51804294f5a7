/*
 * Checks that VlcStateTranslator turns libvlc player events, each with a cache level, into a
 * shorter list of state changes. The data-driven feed test plays each row's steps into a new
 * translator. It records state() only when feed returns true, so each expected list holds changes,
 * not events. resetStartsOver checks that reset leaves the translator at Stopped, after which a
 * stop reports nothing and a new Opening is reported.
 */
#include "player/vlc/VlcStateTranslator.h"

#include <QTest>

using E = VlcStateTranslator::Event;
using S = VlcStateTranslator::State;

namespace {
// One event for the translator with the cache level passed beside it; the rows give a level other
// than 0 only to Buffering events.
struct Step
{
    E event;
    float cache;
};
} // namespace
// Registered so QTest columns can hold these lists; the expected states are stored as ints built
// from S values.
Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(QList<int>)

class TestVlcStateTranslator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void feed_data();
    void feed();
    void resetStartsOver();
};

void TestVlcStateTranslator::feed_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QList<int>>("changes");

    // A normal start as libvlc reports it: a flood of cache levels around Playing.
    QList<Step> start{{E::Opening, 0}};
    // 21 Buffering events at 0, 5, …, 100, then Playing, then 100 more at full cache: 123 steps in
    // all, yet only four changes are expected.
    for (int i = 0; i <= 20; ++i)
        start.append({E::Buffering, float(i * 5)});
    start.append({E::Playing, 0});
    for (int i = 0; i < 100; ++i)
        start.append({E::Buffering, 100});
    QTest::newRow("start, flood collapsed") << start << QList<int>{S::Opening, S::Buffering, S::Opening, S::Playing};

    // Playing comes at a 10 percent cache, and the later levels 40 and 100 change nothing.
    QTest::newRow("playing before the cache is full")
        << QList<Step>{{E::Opening, 0}, {E::Buffering, 10}, {E::Playing, 0}, {E::Buffering, 40}, {E::Buffering, 100}}
        << QList<int>{S::Opening, S::Buffering, S::Playing};

    // Full cache while playing is no change, but a drop to 30 reports Buffering; the rise to 60
    // does not, and Playing ends the stall.
    QTest::newRow("a real stall while playing")
        << QList<Step>{{E::Opening, 0},    {E::Playing, 0},    {E::Buffering, 100}, {E::Buffering, 30},
                       {E::Buffering, 60}, {E::Playing, 0},    {E::Buffering, 100}}
        << QList<int>{S::Opening, S::Playing, S::Buffering, S::Playing};

    // The second Paused repeats the state and is not reported.
    QTest::newRow("pause, resume, end, stopped")
        << QList<Step>{{E::Opening, 0}, {E::Playing, 0}, {E::Paused, 0}, {E::Paused, 0},
                       {E::Playing, 0}, {E::EndReached, 0}, {E::Stopped, 0}}
        << QList<int>{S::Opening, S::Playing, S::Paused, S::Playing, S::Ended, S::Stopped};

    QTest::newRow("buffering while paused is ignored")
        << QList<Step>{{E::Opening, 0}, {E::Playing, 0}, {E::Paused, 0}, {E::Buffering, 100}, {E::Buffering, 20}}
        << QList<int>{S::Opening, S::Playing, S::Paused};

    // Stopped right after an error keeps the Error state, so it reports no change.
    QTest::newRow("error is not followed by stopped")
        << QList<Step>{{E::Opening, 0}, {E::EncounteredError, 0}, {E::Stopped, 0}}
        << QList<int>{S::Opening, S::Error};

    QTest::newRow("a new opening after an error")
        << QList<Step>{{E::Opening, 0}, {E::EncounteredError, 0}, {E::Stopped, 0}, {E::Opening, 0}, {E::Playing, 0}}
        << QList<int>{S::Opening, S::Error, S::Opening, S::Playing};

    QTest::newRow("stop while playing")
        << QList<Step>{{E::Opening, 0}, {E::Playing, 0}, {E::Stopped, 0}, {E::Stopped, 0}}
        << QList<int>{S::Opening, S::Playing, S::Stopped};
}

void TestVlcStateTranslator::feed()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QList<int>, changes);
    VlcStateTranslator translator;
    QList<int> seen;
    for (const Step &step : steps) {
        // feed returns whether the state changed, so the state is read only then.
        if (translator.feed(step.event, step.cache))
            seen.append(translator.state());
    }
    QCOMPARE(seen, changes);
}

void TestVlcStateTranslator::resetStartsOver()
{
    VlcStateTranslator translator;
    translator.feed(E::Opening);
    translator.feed(E::EncounteredError);
    translator.reset();
    QCOMPARE(translator.state(), S::Stopped);
    // After a reset a Stopped is an ordinary (unchanged) stop, and a new start is reported.
    QVERIFY(!translator.feed(E::Stopped));
    QVERIFY(translator.feed(E::Opening));
    // name gives the text of a state as Latin-1, here the lower-case word.
    QCOMPARE(QString::fromLatin1(VlcStateTranslator::name(translator.state())), QStringLiteral("opening"));
}

QTEST_GUILESS_MAIN(TestVlcStateTranslator)
#include "tst_VlcStateTranslator.moc"

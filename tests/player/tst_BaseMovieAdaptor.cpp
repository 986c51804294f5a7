/*
 * Checks what BaseMovieAdaptor gives its subclasses: skip and smart-seek messages and targets,
 * stopping on request, the end of play, and the base's empty answers. The engine is a scripted
 * adaptor whose position obeys seeks and whose stops are counted. Each test gets a fresh temporary
 * data root, fake clock and scheduler from init. cleanup drops them in reverse order, so the
 * scheduler goes before the clock it was built on. Smart-seek gaps are set only by advancing the
 * fake clock, so each gap is an exact number of milliseconds.
 */
#include "foundation/NSNotificationCenterQS.h"
#include "player/BaseMovieAdaptor.h"
#include "player/BaseMovieVCHelper.h"
#include "player/BaseMovieViewController.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/RecordingPlayableMovie.h"
#include "support/RecordingPlayerHost.h"
#include "support/TempDataRoot.h"

#include <QTest>
#include <QWidget>

namespace {
// An engine stand-in: a position that seeks obey, and a record of stops.
class ScriptedAdaptor final : public BaseMovieAdaptor
{
public:
    using BaseMovieAdaptor::BaseMovieAdaptor;
    // Reports the scripted position, so each skip or smart seek is measured from wherever the
    // previous seek left it.
    double currentPlaybackTime() override { return position; }
    void setCurrentPlaybackTime(double seconds) override
    {
        // Every seek is recorded before it moves the position, so a test can count the seeks and
        // read their exact targets.
        seeks.append(seconds);
        position = seconds;
    }
    // A fixed length of an hour, which done() is expected to save beside the position.
    double duration() override { return 3600; }
    // Stopping is only counted, so a test can tell how many times it was asked for.
    void stop() override { ++stops; }

    // Starts at 100 s, the starting point of most skip rows.
    double position = 100;
    QList<double> seeks;
    int stops = 0;
};

// A screen that hands out the scripted adaptor; made is a QPointer, so it reads as null once that
// adaptor is destroyed.
class ScriptedScreen final : public BaseMovieViewController
{
public:
    QWidget *movieView() override { return &picture; }
    BaseMovieAdaptor *getNewMovieAdaptor() override
    {
        // The screen is the adaptor's parent, and the pointer is kept so tests can drive the
        // adaptor the helper holds.
        made = new ScriptedAdaptor(this);
        return made;
    }
    QWidget picture;
    QPointer<ScriptedAdaptor> made;
};
} // namespace

class TestBaseMovieAdaptor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void skipMessagesAndTargets_data();
    void skipMessagesAndTargets();
    void smartSeekRuns_data();
    void smartSeekRuns();
    void stopRequestStopsTheLiveAdaptor();
    void doneEndsOnceThenStops();
    void baseAnswersNothingPlaying();

private:
    // Made afresh for each test by init and dropped by cleanup; the scheduler is built on the
    // clock, so it is reset first.
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeScheduler> scheduler_;
};

void TestBaseMovieAdaptor::init()
{
    root_ = std::make_unique<TempDataRoot>();
    clock_ = std::make_unique<FakeClock>();
    scheduler_ = std::make_unique<FakeScheduler>(*clock_);
}

void TestBaseMovieAdaptor::cleanup()
{
    scheduler_.reset();
    clock_.reset();
    root_.reset();
}

void TestBaseMovieAdaptor::skipMessagesAndTargets_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<double>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("forwards") << 100.0 << 30 << 130.0 << "Skip : +00:30";
    QTest::newRow("backwards") << 100.0 << -30 << 70.0 << "Skip : -00:30";
    // A skip past the start lands on 0.1 s, not on a negative time: from 20 s, 20 - 300 = -280
    // becomes 0.1. The message still shows the full five minutes asked for.
    QTest::newRow("past the start") << 20.0 << -300 << 0.1 << "Skip : -05:00";
    QTest::newRow("to exactly 0.1") << 10.1 << -10 << 0.1 << "Skip : -00:10";
    // A zero skip carries no sign in its message.
    QTest::newRow("zero") << 50.0 << 0 << 50.0 << "Skip : 00:00";
    // An hour adds an hours field: +1:00:00.
    QTest::newRow("an hour") << 0.0 << 3600 << 3600.0 << "Skip : +1:00:00";
}

void TestBaseMovieAdaptor::skipMessagesAndTargets()
{
    QFETCH(double, from);
    QFETCH(int, seconds);
    QFETCH(double, target);
    QFETCH(QString, message);
    // Parentless and on the stack, so each row has its own adaptor.
    ScriptedAdaptor adaptor(nullptr);
    adaptor.position = from;
    QCOMPARE(adaptor.skip(seconds), message);
    QCOMPARE(adaptor.seeks.size(), 1);
    // Compared within 1e-9 because results such as 10.1 - 10 are not exact in binary floating
    // point.
    QVERIFY(qAbs(adaptor.seeks.first() - target) < 1e-9);
}

void TestBaseMovieAdaptor::smartSeekRuns_data()
{
    // Presses: direction ('+'/'-') and milliseconds since the previous press.
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QList<int>>("gaps");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QList<int>>("jumps");
    // Within a run, each press steps up through 10, 20, 30, 60 and 300 s, then stays at 300.
    QTest::newRow("a run forwards stops growing at 300")
        << "++++++" << QList<int>{0, 1000, 2000, 500, 1500, 2000}
        << QStringList{"Smart seek : +00:10", "Smart seek : +00:20", "Smart seek : +00:30", "Smart seek : +01:00",
                       "Smart seek : +05:00", "Smart seek : +05:00"}
        << QList<int>{10, 20, 30, 60, 300, 300};
    QTest::newRow("a run backwards")
        << "-----" << QList<int>{0, 100, 100, 100, 100}
        << QStringList{"Smart seek : -00:10", "Smart seek : -00:20", "Smart seek : -00:30", "Smart seek : -01:00",
                       "Smart seek : -05:00"}
        << QList<int>{-10, -20, -30, -60, -300};
    QTest::newRow("a change of direction starts again")
        << "++-" << QList<int>{0, 500, 500} << QStringList{"Smart seek : +00:10", "Smart seek : +00:20", "Smart seek : -00:10"}
        << QList<int>{10, 20, -10};
    // A gap of 2000 ms still continues a run, while 2100 or 2001 ms starts again at 10 s, so the
    // limit is 2 s inclusive.
    QTest::newRow("2.0 s is a run, 2.1 s is not")
        << "-----" << QList<int>{0, 2000, 2100, 2000, 2001}
        << QStringList{"Smart seek : -00:10", "Smart seek : -00:20", "Smart seek : -00:10", "Smart seek : -00:20",
                       "Smart seek : -00:10"}
        << QList<int>{-10, -20, -10, -20, -10};
}

void TestBaseMovieAdaptor::smartSeekRuns()
{
    QFETCH(QString, presses);
    QFETCH(QList<int>, gaps);
    QFETCH(QStringList, messages);
    QFETCH(QList<int>, jumps);
    ScriptedAdaptor adaptor(nullptr);
    // Far from both ends, so no jump is cut short by the start or by the 3600 s length.
    adaptor.position = 5000;
    for (int i = 0; i < presses.size(); ++i) {
        // The gap is added before each press, so a first gap of 0 puts the first press at the
        // clock's starting time.
        clock_->advance(gaps[i]);
        const double before = adaptor.position;
        QCOMPARE(adaptor.smartSeekForwards(presses[i] == QLatin1Char('+')), messages[i]);
        QCOMPARE(adaptor.position - before, double(jumps[i]));
    }
    // The adaptor keeps the time of its last smart jump as read from the fake clock.
    QCOMPARE(adaptor.lastSmartJumpTime(), clock_->now());
}

// The stop request reaches only adaptors still alive. Posting with none alive, then with one
// (which stops once), then after it is deleted, must leave the freed object untouched.
void TestBaseMovieAdaptor::stopRequestStopsTheLiveAdaptor()
{
    // Nobody alive: nothing happens.
    NSNotificationCenterQS::postNotificationName(BaseMovieAdaptor::RequestStopNotification, nullptr);
    auto *adaptor = new ScriptedAdaptor(nullptr);
    NSNotificationCenterQS::postNotificationName(BaseMovieAdaptor::RequestStopNotification, nullptr);
    QCOMPARE(adaptor->stops, 1);
    delete adaptor;
    NSNotificationCenterQS::postNotificationName(BaseMovieAdaptor::RequestStopNotification, nullptr);
}

void TestBaseMovieAdaptor::doneEndsOnceThenStops()
{
    RecordingPlayerHost host;
    ScriptedScreen screen;
    // view() builds the widgets; the adaptor is expected to exist once addCustomControls has run.
    screen.view();
    screen.helper()->addCustomControls();
    QVERIFY(screen.made);
    QCOMPARE(screen.helper()->adaptor(), screen.made.data());
    auto movie = std::make_shared<RecordingPlayableMovie>(QUrl(QStringLiteral("http://127.0.0.1/a.m3u8")), "Film");
    screen.setMovieToPlay(movie);
    QCOMPARE(screen.made->title(), QStringLiteral("Film"));
    screen.made->position = 42;
    // done is called twice. The movie is saved and ended, and the screen popped, only once, while
    // stopping is asked both times.
    screen.made->done();
    screen.made->done();
    QCOMPARE(movie->saves.size(), 1);
    QCOMPARE(movie->saves.first().first, 42.0);
    QCOMPARE(movie->saves.first().second, 3600.0);
    QCOMPARE(movie->ends, 1);
    QCOMPARE(host.pops.size(), 1);
    QCOMPARE(host.pops.first(), &screen);
    // Stopping the engine is always asked for.
    QCOMPARE(screen.made->stops, 2);
}

void TestBaseMovieAdaptor::baseAnswersNothingPlaying()
{
    // The factory's base adaptor, made with no screen, answers as if nothing plays: zero times, no
    // title, no status and no settings screen.
    std::unique_ptr<BaseMovieAdaptor> adaptor(BaseMovieAdaptor::adaptorWithMovieViewController(nullptr));
    QCOMPARE(adaptor->currentPlaybackTime(), 0.0);
    QCOMPARE(adaptor->duration(), 0.0);
    QVERIFY(!adaptor->isPlaying());
    QVERIFY(!adaptor->isPlayingExternally());
    QCOMPARE(adaptor->title(), QString());
    QVERIFY(!adaptor->playbackStatus().has_value());
    QCOMPARE(adaptor->movieSettingsViewController(), nullptr);
}

QTEST_MAIN(TestBaseMovieAdaptor)
#include "tst_BaseMovieAdaptor.moc"

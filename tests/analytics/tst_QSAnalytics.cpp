/*
 * Tests the analytics front end with recording sinks in place of the real event and web sinks.
 * Each test gets a fresh synced-stores fixture with a fake clock and a keychain-style persistent
 * store. init installs the sinks, and cleanup resets the singleton before the stores go. The cases
 * cover the disable gate, which is read on every call and blocks sends but not counters, and the
 * mirroring of events into web hits. They also cover launch and day counters in the persistent
 * store, app logging keys, test-group drawing, and reports from lower layers, including from
 * another thread. The last case covers the default sinks writing JSON lines to a log file.
 */
#include "analytics/AnalyticsLog.h"
#include "analytics/QSAnalytics.h"
#include "foundation/AnalyticsReporter.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/PersistentUserDefaults.h"
#include "foundation/QSJson.h"
#include "support/SyncedStoresFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <optional>
#include <thread>

namespace {

// Keeps every call as a readable string in calls, and separately the name and parameters of each
// logged event for exact comparison.
class RecordingEventSink final : public AnalyticsEventSink
{
public:
    void startSession(const QString &apiKey) override { calls << "session " + apiKey; }
    void logEvent(const QString &name, const QVariantMap &parameters) override
    {
        calls << "event " + name;
        events.append({name, parameters});
    }
    // Only the error name is recorded; message and exception text are ignored.
    void logError(const QString &name, const QString &, const QString &) override { calls << "error " + name; }
    // The test expects true to be written as "crash 1".
    void setCrashReportingEnabled(bool enabled) override { calls << QStringLiteral("crash %1").arg(enabled); }

    QStringList calls;
    QList<std::pair<QString, QVariantMap>> events;
};

// Stands in for the web tracker; screens and tracker starts go to calls, and events go to hits as
// single strings.
class RecordingWebSink final : public WebAnalyticsSink
{
public:
    void startTracker(const QString &trackingId) override { calls << "tracker " + trackingId; }
    void sendScreenView(const QString &screenName) override { calls << "screen " + screenName; }
    void sendEvent(const QString &category, const QString &action, const QString &label, const QVariant &value) override
    {
        // "category|action|label|value", "-" for none.
        hits << category + '|' + action + '|' + (label.isNull() ? QStringLiteral("-") : label) + '|'
                + (value.isValid() ? value.toString() : QStringLiteral("-"));
    }

    QStringList calls;
    QStringList hits;
};

// The setting that gates analytics; true disables it.
const QString Disabled = QString::fromLatin1(QSAnalytics::DisabledKey);

void setDisabled(bool disabled)
{
    // Writes to the standard settings, which a reinstall clears.
    NSUserDefaultsQS::setBool(disabled, Disabled);
}

// Reads from the persistent store, which keeps launch counters across a reinstall.
qint64 keychainInteger(const QString &key)
{
    PersistentUserDefaults store = PersistentUserDefaults::sharedQuellmoorDefaults();
    return store.integerForKey(key);
}

} // namespace

class TestQSAnalytics : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void settingsGiveTheBuiltInKeys();
    void gateStopsEverySendButCounters();
    void gateIsReadOnEveryCall();
    void mirrorMapping_data();
    void mirrorMapping();
    void screensAndHitsNeedTheWebSession();
    void countersOverSeveralDays();
    void reinstallKeepsCountersAndSendsNoSecondFirstLaunch();
    void appLoggingValuesTrackTheirKeys();
    void groupForTestIsDrawnOnceAndKept();
    void lowerLayersReportThroughTheFront();
    void defaultSinksRecordInTheStateFolder();

private:
    std::optional<SyncedStoresFixture> stores_;
    std::shared_ptr<RecordingEventSink> events_;
    std::shared_ptr<RecordingWebSink> web_;
};

void TestQSAnalytics::initTestCase()
{
    // The application name is the prefix of every app logging key, e.g. "Reelcast-days".
    QCoreApplication::setApplicationName(QStringLiteral("Reelcast"));
}

void TestQSAnalytics::init()
{
    // New stores per test, so counters, settings and the fake clock start from zero.
    stores_.emplace();
    events_ = std::make_shared<RecordingEventSink>();
    web_ = std::make_shared<RecordingWebSink>();
    // Replaced per test so each case sees only its own calls.
    QSAnalytics::setSinks(events_, web_);
}

void TestQSAnalytics::cleanup()
{
    // Resets the singleton, including its sinks and web-session state, before the stores it reads
    // are destroyed.
    QSAnalytics::resetForTesting();
    stores_.reset();
}

void TestQSAnalytics::settingsGiveTheBuiltInKeys()
{
    // Built-in values apply until the two settings below override them; each getter reads the
    // setting again.
    QCOMPARE(QSAnalytics::apiKey(), QStringLiteral("RW2PUTO8LDH4FFS0VW6A"));
    QCOMPARE(QSAnalytics::trackingId(), QStringLiteral("UA-604257-3"));
    NSUserDefaultsQS::setObject(QStringLiteral("OTHERKEY"), QStringLiteral("QSAnalyticsApiKey"));
    NSUserDefaultsQS::setObject(QStringLiteral("UA-1-1"), QStringLiteral("QSWebAnalyticsTrackingId"));
    QCOMPARE(QSAnalytics::apiKey(), QStringLiteral("OTHERKEY"));
    QCOMPARE(QSAnalytics::trackingId(), QStringLiteral("UA-1-1"));
}

void TestQSAnalytics::gateStopsEverySendButCounters()
{
    setDisabled(true);
    QVERIFY(!QSAnalytics::trackingAllowed());

    QSAnalytics::startSession(QSAnalytics::apiKey());
    QSAnalytics::startWebAnalyticsSession(QSAnalytics::trackingId());
    QSAnalytics::logEvent(QStringLiteral("cancelledWait"));
    QSAnalytics::logEvent(QStringLiteral("selectComputer"), {{QStringLiteral("computer count"), 2}});
    QSAnalytics::logEventWithDescription(QStringLiteral("switchedAd"), QStringLiteral("house"));
    QSAnalytics::logError(QStringLiteral("err"), QStringLiteral("m"), QStringLiteral("e"));
    QSAnalytics::setCrashReportingEnabled(true);
    QSAnalytics::trackScreen(QStringLiteral("ListViewController"));
    QSAnalytics::logWebAnalyticsEventWithCategory(QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("l"), 1);
    // Two launches in the same fake-clock day: the counters still move, giving 1 day and 2
    // launches, even though nothing is sent.
    QSAnalytics::qsLogAppLaunched();
    QSAnalytics::qsLogAppLaunched();

    QVERIFY(events_->calls.isEmpty());
    QVERIFY(web_->calls.isEmpty());
    QVERIFY(web_->hits.isEmpty());
    // The web session start was gated too, so no web session exists.
    QVERIFY(!QSAnalytics::sharedInstance().useWebAnalytics());
    QCOMPARE(keychainInteger(QStringLiteral("Reelcast-days")), 1);
    QCOMPARE(keychainInteger(QStringLiteral("Reelcast-launches")), 2);
}

void TestQSAnalytics::gateIsReadOnEveryCall()
{
    // The web session is started while the gate is open, so "tracker" is recorded once and stays
    // active.
    QSAnalytics::startWebAnalyticsSession(QStringLiteral("UA-604257-3"));
    QSAnalytics::logEvent(QStringLiteral("one"));
    setDisabled(true);
    // "two" and the screen view are dropped; the gate is re-read, so "three" goes through after
    // re-enabling.
    QSAnalytics::logEvent(QStringLiteral("two"));
    QSAnalytics::trackScreen(QStringLiteral("ListViewController"));
    setDisabled(false);
    QSAnalytics::logEvent(QStringLiteral("three"));
    QCOMPARE(events_->calls, QStringList({"event one", "event three"}));
    QCOMPARE(web_->calls, QStringList({"tracker UA-604257-3"}));
    // A plain event is mirrored as one hit with category "default", the event name as action, and
    // no label or value.
    QCOMPARE(web_->hits, QStringList({"default|one|-|-", "default|three|-|-"}));
}

void TestQSAnalytics::mirrorMapping_data()
{
    QTest::addColumn<bool>("web");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QVariantMap>("expectedParameters");
    QTest::addColumn<QStringList>("expectedHits");

    const QVariantMap two{{QStringLiteral("helper version"), QStringLiteral("4.2")},
                          {QStringLiteral("settings mode"), qint64(1)}};
    // QVariantMap orders keys, so hits come out as flag, list, ratio; true becomes "1" and the
    // list "(1, a)".
    const QVariantMap others{{QStringLiteral("flag"), true}, {QStringLiteral("ratio"), 2.5},
                             {QStringLiteral("list"), QVariantList{1, QStringLiteral("a")}}};
    const QVariantMap description{{QStringLiteral("description"), QStringLiteral("house ad")}};

    QTest::newRow("plain") << true << "plain" << "cancelledWait" << QVariantMap() << QString() << QVariantMap()
                           << QStringList{"default|cancelledWait|-|-"};
    QTest::newRow("plain, no web session") << false << "plain" << "cancelledWait" << QVariantMap() << QString()
                                           << QVariantMap() << QStringList();
    // Each parameter becomes its own hit with action "name-key" and the value as label.
    QTest::newRow("parameters") << true << "parameters" << "queueVideo" << two << QString() << two
                                << QStringList{"default|queueVideo-helper version|4.2|-",
                                               "default|queueVideo-settings mode|1|-"};
    QTest::newRow("parameter descriptions")
        << true << "parameters" << "x" << others << QString() << others
        << QStringList{"default|x-flag|1|-", "default|x-list|(1, a)|-", "default|x-ratio|2.5|-"};
    QTest::newRow("parameters, no web session") << false << "parameters" << "queueVideo" << two << QString() << two
                                                << QStringList();
    // An event given an empty parameter map sends no hit at all, unlike a plain event.
    QTest::newRow("no parameters") << true << "parameters" << "empty" << QVariantMap() << QString() << QVariantMap()
                                   << QStringList();
    // A description event reaches the event sink as a one-entry "description" map. It is mirrored
    // twice: once as that parameter and once under category "description".
    QTest::newRow("description") << true << "description" << "switchedAd" << QVariantMap() << "house ad"
                                 << description
                                 << QStringList{"default|switchedAd-description|house ad|-",
                                                "description|switchedAd|house ad|-"};
    QTest::newRow("description, no web session") << false << "description" << "switchedAd" << QVariantMap()
                                                 << "house ad" << description << QStringList();
}

void TestQSAnalytics::mirrorMapping()
{
    QFETCH(bool, web);
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, description);
    QFETCH(QVariantMap, expectedParameters);
    QFETCH(QStringList, expectedHits);

    if (web)
        QSAnalytics::startWebAnalyticsSession(QStringLiteral("UA-604257-3"));
    if (kind == QLatin1String("plain"))
        QSAnalytics::logEvent(name);
    else if (kind == QLatin1String("parameters"))
        QSAnalytics::logEvent(name, parameters);
    else
        QSAnalytics::logEventWithDescription(name, description);

    // The event sink gets exactly one event whether or not a web session exists; only the hits
    // depend on it.
    QCOMPARE(events_->events.size(), 1);
    QCOMPARE(events_->events.at(0).first, name);
    QCOMPARE(events_->events.at(0).second, expectedParameters);
    QCOMPARE(web_->hits, expectedHits);
}

void TestQSAnalytics::screensAndHitsNeedTheWebSession()
{
    // Without a web session, screens and direct web events are dropped rather than queued.
    QSAnalytics::trackScreen(QStringLiteral("ListViewController"));
    QSAnalytics::logWebAnalyticsEventWithCategory(QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("l"), 3);
    QVERIFY(web_->calls.isEmpty());
    QVERIFY(web_->hits.isEmpty());

    QSAnalytics::startSession(QStringLiteral("RW2PUTO8LDH4FFS0VW6A"));
    QSAnalytics::startWebAnalyticsSession(QStringLiteral("UA-604257-3"));
    QSAnalytics::trackScreen(QStringLiteral("ListViewController"));
    QSAnalytics::logWebAnalyticsEventWithCategory(QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("l"), 3);
    QSAnalytics::logError(QStringLiteral("err"), QStringLiteral("m"), QStringLiteral("e"));
    QSAnalytics::setCrashReportingEnabled(true);
    QCOMPARE(web_->calls, QStringList({"tracker UA-604257-3", "screen ListViewController"}));
    QCOMPARE(web_->hits, QStringList({"c|a|l|3"}));
    // Errors and the crash-reporting switch go only to the event sink, never to web hits.
    QCOMPARE(events_->calls, QStringList({"session RW2PUTO8LDH4FFS0VW6A", "error err", "crash 1"}));
}

void TestQSAnalytics::countersOverSeveralDays()
{
    FakeClock &clock = stores_->clock;
    const qint64 hour = 3600 * 1000;
    // (hours to move on before the activation, expected days, expected launches)
    const QList<std::tuple<qint64, qint64, qint64>> steps{
        {0, 1, 1}, {1, 1, 2}, {24, 2, 3}, {2, 2, 4}, {72, 3, 5}, {24, 4, 6},
    };
    for (const auto &[hours, days, launches] : steps) {
        clock.advance(hours * hour);
        QSAnalytics::qsLogAppLaunched();
        QCOMPARE(keychainInteger(QStringLiteral("Reelcast-days")), days);
        QCOMPARE(keychainInteger(QStringLiteral("Reelcast-launches")), launches);
    }
    // One first-launch event, sent directly (no web mirror), with the counters as they were.
    QCOMPARE(events_->events.size(), 1);
    QCOMPARE(events_->events.at(0).first, QStringLiteral("Reelcast-firstLaunch"));
    // The first-launch event carries the counters after the first launch is counted, both 1.
    QCOMPARE(events_->events.at(0).second,
             QVariantMap({{"Reelcast-days", qint64(1)}, {"Reelcast-launches", qint64(1)}}));
    QCOMPARE(QSAnalytics::appLoggingKeys(), QVariantList({"Reelcast-days", "Reelcast-launches"}));
    QCOMPARE(QSAnalytics::appLoggingDict(),
             QVariantMap({{"Reelcast-days", qint64(4)}, {"Reelcast-launches", qint64(6)}}));
    QVERIFY(web_->hits.isEmpty());
}

void TestQSAnalytics::reinstallKeepsCountersAndSendsNoSecondFirstLaunch()
{
    QSAnalytics::startWebAnalyticsSession(QStringLiteral("UA-604257-3"));
    QSAnalytics::qsLogAppLaunched();
    QCOMPARE(events_->events.size(), 1);

    // A reinstallation: the standard settings go, the keychain stays.
    NSUserDefaultsQS::resetAllValues();
    // The reset drops the sinks, so a new recording sink is installed before the next launch.
    QSAnalytics::resetForTesting();
    auto events = std::make_shared<RecordingEventSink>();
    QSAnalytics::setSinks(events, web_);
    stores_->clock.advance(24 * 3600 * 1000);
    QSAnalytics::qsLogAppLaunched();
    // The counters in the persistent store show a launch already happened, so no second
    // first-launch event is sent.
    QVERIFY(events->events.isEmpty());
    // 24 hours later counts a second day and a second launch on top of the kept values.
    QCOMPARE(keychainInteger(QStringLiteral("Reelcast-days")), 2);
    QCOMPARE(keychainInteger(QStringLiteral("Reelcast-launches")), 2);
}

void TestQSAnalytics::appLoggingValuesTrackTheirKeys()
{
    QCOMPARE(QSAnalytics::appKey(QStringLiteral("x")), QStringLiteral("Reelcast-x"));
    QVERIFY(QSAnalytics::appLoggingKeys().isEmpty());
    QSAnalytics::setAppLoggingValue(qint64(5), QStringLiteral("plays"));
    // Setting a key again replaces its value and does not add the key twice to the list.
    QSAnalytics::setAppLoggingValue(qint64(6), QStringLiteral("plays"));
    QSAnalytics::setAppLoggingValue(QStringLiteral("b"), QStringLiteral("mode"));
    QCOMPARE(QSAnalytics::appLoggingValueForKey(QStringLiteral("plays")), QVariant(qint64(6)));
    QCOMPARE(QSAnalytics::appLoggingKeys(), QVariantList({"Reelcast-plays", "Reelcast-mode"}));
    // A listed key without a value reports 0.
    QSAnalytics::setAppLoggingKeys({"Reelcast-plays", "Reelcast-mode", "Reelcast-none"});
    QCOMPARE(QSAnalytics::appLoggingDict(),
             QVariantMap({{"Reelcast-plays", qint64(6)}, {"Reelcast-mode", "b"}, {"Reelcast-none", qint64(0)}}));
    // Takes the unprefixed name, removing both the value and its list entry.
    QSAnalytics::removeAppLoggingKey(QStringLiteral("plays"));
    QVERIFY(!QSAnalytics::appLoggingValueForKey(QStringLiteral("plays")).isValid());
    QCOMPARE(QSAnalytics::appLoggingKeys(), QVariantList({"Reelcast-mode", "Reelcast-none"}));
    // None of these consults the gate.
    setDisabled(true);
    QSAnalytics::setAppLoggingValue(qint64(1), QStringLiteral("gated"));
    QCOMPARE(QSAnalytics::appLoggingValueForKey(QStringLiteral("gated")), QVariant(qint64(1)));
}

void TestQSAnalytics::groupForTestIsDrawnOnceAndKept()
{
    PersistentUserDefaults store = PersistentUserDefaults::sharedQuellmoorDefaults();
    // An earlier test group, stored and listed as a logging key.
    store.setObject(qint64(1), QStringLiteral("Reelcast-downloadTest1"));
    QSAnalytics::setAppLoggingKeys({"Reelcast-downloadTest1"});

    // The draw gives a value in [0, 3); the earlier listed key and its stored value are gone, and
    // only the new key is listed.
    const qint64 group = QSAnalytics::appLoggingGroupForTest(QStringLiteral("bannerTest"), 3);
    QVERIFY(group >= 0 && group < 3);
    QVERIFY(!store.objectForKey(QStringLiteral("Reelcast-downloadTest1")).isValid());
    QCOMPARE(QSAnalytics::appLoggingKeys(), QVariantList({"Reelcast-bannerTest"}));
    // The stored group answers from now on, whatever the size.
    stores_->clock.advance(5000);
    // The stored group is returned again, later and with a different size.
    QCOMPARE(QSAnalytics::appLoggingGroupForTest(QStringLiteral("bannerTest"), 1000), group);
    // No group can be drawn from nothing.
    QCOMPARE(QSAnalytics::appLoggingGroupForTest(QStringLiteral("emptyTest"), 0), 0);
    QVERIFY(!QSAnalytics::appLoggingValueForKey(QStringLiteral("emptyTest")).isValid());
}

void TestQSAnalytics::lowerLayersReportThroughTheFront()
{
    // Routes AnalyticsReporter::report into the analytics front end, with the same gate and
    // mirroring as logEvent.
    QSAnalytics::installReporter();
    QSAnalytics::startWebAnalyticsSession(QStringLiteral("UA-604257-3"));
    AnalyticsReporter::report(QStringLiteral("requestedSetupEmail"));
    // A "description" parameter gets the same two hits as logEventWithDescription.
    AnalyticsReporter::report(QStringLiteral("NonTouchOpen2"),
                              {{QStringLiteral("description"), QStringLiteral("https://example.com")}});
    AnalyticsReporter::report(QStringLiteral("selectComputer"), {{QStringLiteral("computer count"), 2}});
    // From another thread the report arrives on the main thread.
    std::thread([] { AnalyticsReporter::report(QStringLiteral("fromThread")); }).join();
    QTRY_COMPARE(events_->events.size(), 4);

    QCOMPARE(events_->calls, QStringList({"event requestedSetupEmail", "event NonTouchOpen2",
                                          "event selectComputer", "event fromThread"}));
    QCOMPARE(web_->hits, QStringList({"default|requestedSetupEmail|-|-",
                                      "default|NonTouchOpen2-description|https://example.com|-",
                                      "description|NonTouchOpen2|https://example.com|-",
                                      "default|selectComputer-computer count|2|-", "default|fromThread|-|-"}));
    setDisabled(true);
    // Sent from the main thread while disabled; the count stays 4.
    AnalyticsReporter::report(QStringLiteral("gated"));
    QCOMPARE(events_->events.size(), 4);
}

void TestQSAnalytics::defaultSinksRecordInTheStateFolder()
{
    // Null sinks select the default ones, which append JSON lines to the analytics log file.
    QSAnalytics::setSinks(nullptr, nullptr);
    const QString path = AnalyticsLog::defaultFilePath();
    setDisabled(true);
    QSAnalytics::startSession(QSAnalytics::apiKey());
    QSAnalytics::logEvent(QStringLiteral("gated"));
    // Gated calls write nothing, so the file is not even created.
    QVERIFY(!QFile::exists(path));

    setDisabled(false);
    QSAnalytics::startSession(QSAnalytics::apiKey());
    QSAnalytics::startWebAnalyticsSession(QSAnalytics::trackingId());
    QSAnalytics::logEventWithDescription(QStringLiteral("switchedAd"), QStringLiteral("house"));
    QSAnalytics::trackScreen(QStringLiteral("ListViewController"));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList types;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            types << QSJson::qsJsonObject(line).toMap().value(QStringLiteral("type")).toString();
    }
    // One description event yields one "event" line and two "hit" lines, matching the mirror
    // mapping above.
    QCOMPARE(types, QStringList({"session", "tracker", "event", "hit", "hit", "screenView"}));
}

QTEST_GUILESS_MAIN(TestQSAnalytics)
#include "tst_QSAnalytics.moc"

#include "foundation/NSUserDefaultsQS.h"
#include "foundation/PersistentUserDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "platform/MemoryKeychainStore.h"
#include "platform/SettingsStore.h"
#include "support/FakeClock.h"
#include "support/TempDataRoot.h"

#include <QTest>
#include <ctime>

namespace {
constexpr qint64 Hour = 3600 * 1000;
constexpr qint64 Day = 24 * Hour;
}

// Every counter must behave the same on the standard settings, the group suite and the keychain store.
class TestNSUserDefaultsQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void doOnce_data() { stores(); }
    void doOnce();
    void doThisNTimes_data() { stores(); }
    void doThisNTimes();
    void afterTimesDo_data() { stores(); }
    void afterTimesDo();
    void countDaysUsed_data() { stores(); }
    void countDaysUsed();
    void countDaysFollowsLocalCalendar();
    void increment_data() { stores(); }
    void increment();
    void ifNHoursHavePassed_data() { stores(); }
    void ifNHoursHavePassed();
    void forNHours_data() { stores(); }
    void forNHours();
    void counterSurvivesRestart();
    void typedOperationsAndToggle();
    void nilStoreStoresNothing();
    void resetAllValuesKeepsDefaults();

private:
    void stores();
    DefaultsStore *store();
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<MemoryKeychainStore> keychain_;
    std::unique_ptr<PersistentUserDefaults> persistent_;
};

void TestNSUserDefaultsQS::initTestCase()
{
    // A zone five hours behind UTC, so that local and UTC days differ.
    qputenv("TZ", "EST+5");
    tzset();
}

void TestNSUserDefaultsQS::init()
{
    root_ = std::make_unique<TempDataRoot>();
    clock_ = std::make_unique<FakeClock>(QDateTime(QDate(2026, 1, 5), QTime(17, 0), Qt::UTC)); // 12:00 local
    keychain_ = std::make_unique<MemoryKeychainStore>();
    KeychainStore::setItems(keychain_.get());
    persistent_ = std::make_unique<PersistentUserDefaults>(QStringLiteral("test_service"), QString());
}

void TestNSUserDefaultsQS::cleanup()
{
    KeychainStore::setItems(nullptr);
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    persistent_.reset();
    keychain_.reset();
    clock_.reset();
    root_.reset();
}

void TestNSUserDefaultsQS::stores()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("standard") << QStringLiteral("standard");
    QTest::newRow("group") << QStringLiteral("group");
    QTest::newRow("keychain") << QStringLiteral("keychain");
}

DefaultsStore *TestNSUserDefaultsQS::store()
{
    const QString kind = QTest::currentDataTag();
    if (kind == QLatin1String("group"))
        return QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test"));
    if (kind == QLatin1String("keychain"))
        return persistent_.get();
    return NSUserDefaultsQS::standardUserDefaults();
}

void TestNSUserDefaultsQS::doOnce()
{
    DefaultsStore *s = store();
    QVERIFY(NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"), s));
    QVERIFY(!NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"), s));
    QVERIFY(!NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"), s));
    QVERIFY(NSUserDefaultsQS::doOnce(QStringLiteral("directoryUp"), s));
    QCOMPARE(s->objectForKey(QStringLiteral("QS_OnceshowSetup")), QVariant(QStringLiteral("1")));
}

void TestNSUserDefaultsQS::doThisNTimes()
{
    DefaultsStore *s = store();
    QList<bool> got;
    for (int i = 0; i < 4; ++i)
        got << NSUserDefaultsQS::doThis(QStringLiteral("tip"), 2, s);
    QCOMPARE(got, (QList<bool>{true, true, false, false}));
    QCOMPARE(s->integerForKey(QStringLiteral("QS_doThisNTimestip")), 4); // keeps counting
    QVERIFY(!NSUserDefaultsQS::doThis(QStringLiteral("tip"), -1, s));
    QVERIFY(!s->objectForKey(QStringLiteral("QS_doThisNTimestip")).isValid());
    QVERIFY(NSUserDefaultsQS::doThis(QStringLiteral("tip"), 2, s));
}

void TestNSUserDefaultsQS::afterTimesDo()
{
    DefaultsStore *s = store();
    QList<bool> got;
    for (int i = 0; i < 5; ++i)
        got << NSUserDefaultsQS::after(3, QStringLiteral("rate"), s);
    QCOMPARE(got, (QList<bool>{false, false, true, false, false}));
    QCOMPARE(s->integerForKey(QStringLiteral("QS_Timesrate")), -1);
    QVERIFY(!NSUserDefaultsQS::after(-1, QStringLiteral("rate"), s));
    got.clear();
    for (int i = 0; i < 3; ++i)
        got << NSUserDefaultsQS::after(3, QStringLiteral("rate"), s);
    QCOMPARE(got, (QList<bool>{false, false, true}));
    for (int i = 0; i < 3; ++i)
        QVERIFY(!NSUserDefaultsQS::after(0, QStringLiteral("never"), s));
}

void TestNSUserDefaultsQS::countDaysUsed()
{
    DefaultsStore *s = store();
    QCOMPARE(NSUserDefaultsQS::getDaysUsed(QStringLiteral("app"), s), 0);
    QCOMPARE(NSUserDefaultsQS::countDaysUsed(QStringLiteral("app"), s), 1);
    const QVariant firstDay = s->objectForKey(QStringLiteral("QS_CountDaysapp"));
    clock_->advance(5 * Hour);
    QCOMPARE(NSUserDefaultsQS::countDaysUsed(QStringLiteral("app"), s), 1);
    QCOMPARE(s->objectForKey(QStringLiteral("QS_CountDaysapp")), firstDay); // same day: not rewritten
    clock_->advance(Day);
    QCOMPARE(NSUserDefaultsQS::countDaysUsed(QStringLiteral("app"), s), 2);
    clock_->advance(6 * Day); // days skipped count once
    QCOMPARE(NSUserDefaultsQS::countDaysUsed(QStringLiteral("app"), s), 3);
    QCOMPARE(NSUserDefaultsQS::countDaysUsed(QStringLiteral("app"), s), 3);
    QCOMPARE(NSUserDefaultsQS::getDaysUsed(QStringLiteral("app"), s), 3);
    const QVariantMap stored = s->dictionaryForKey(QStringLiteral("QS_CountDaysapp"));
    QCOMPARE(stored.value("countKey").typeId(), QMetaType::LongLong);
    QCOMPARE(stored.value("dateKey").toDateTime(), clock_->now());
}

void TestNSUserDefaultsQS::countDaysFollowsLocalCalendar()
{
    // 23:30 and 00:30 local are two days, though the same UTC day; 00:30 and 23:30 local one day.
    clock_->setNow(QDateTime(QDate(2026, 1, 6), QTime(4, 30), Qt::UTC)); // 23:30 local, Jan 5
    QCOMPARE(NSUserDefaultsQS::countDaysUsed(QStringLiteral("d")), 1);
    clock_->advance(Hour); // 00:30 local, Jan 6
    QCOMPARE(NSUserDefaultsQS::countDaysUsed(QStringLiteral("d")), 2);
    clock_->advance(23 * Hour); // 23:30 local, Jan 6 (next UTC day)
    QCOMPARE(NSUserDefaultsQS::countDaysUsed(QStringLiteral("d")), 2);
}

void TestNSUserDefaultsQS::increment()
{
    DefaultsStore *s = store();
    QCOMPARE(NSUserDefaultsQS::increment(QStringLiteral("launches"), s), 1);
    QCOMPARE(NSUserDefaultsQS::increment(QStringLiteral("launches"), s), 2);
    QCOMPARE(s->objectForKey(QStringLiteral("launches")), QVariant(qint64(2)));
}

void TestNSUserDefaultsQS::ifNHoursHavePassed()
{
    DefaultsStore *s = store();
    auto ask = [&] { return NSUserDefaultsQS::ifN(24, QStringLiteral("news"), s); };
    QVERIFY(ask());
    clock_->advance(Hour);
    QVERIFY(!ask());
    clock_->advance(23 * Hour); // exactly 24 hours
    QVERIFY(!ask());
    clock_->advance(1000);
    QVERIFY(ask());
    QVERIFY(!ask());
    clock_->advance(12 * Hour);
    QVERIFY(!ask());
    clock_->advance(12 * Hour + 1000);
    QVERIFY(ask());
}

void TestNSUserDefaultsQS::forNHours()
{
    DefaultsStore *s = store();
    auto ask = [&] { return NSUserDefaultsQS::forN(2, QStringLiteral("trial"), s); };
    QVERIFY(ask());
    clock_->advance(Hour);
    QVERIFY(ask());
    clock_->advance(Hour - 1000);
    QVERIFY(ask());
    clock_->advance(2000);
    QVERIFY(!ask());
    clock_->advance(Day);
    QVERIFY(!ask());
    QVERIFY(!NSUserDefaultsQS::forN(-1, QStringLiteral("negative"), s));
}

void TestNSUserDefaultsQS::counterSurvivesRestart()
{
    QVERIFY(NSUserDefaultsQS::doOnce(QStringLiteral("firstBrowsePlay")));
    QVERIFY(!NSUserDefaultsQS::after(2, QStringLiteral("x")));
    QVERIFY(NSUserDefaultsQS::synchronize());
    SettingsStore::resetSharedForTesting(); // as in a new launch
    QVERIFY(!NSUserDefaultsQS::doOnce(QStringLiteral("firstBrowsePlay")));
    QVERIFY(NSUserDefaultsQS::after(2, QStringLiteral("x")));
}

void TestNSUserDefaultsQS::typedOperationsAndToggle()
{
    SettingsStore::standard().registerDefaults({{"QSShowRecents", true}});
    QVERIFY(NSUserDefaultsQS::boolForKey(QStringLiteral("QSShowRecents")));
    QVERIFY(!NSUserDefaultsQS::toggleBoolForKey(QStringLiteral("QSShowRecents")));
    QCOMPARE(NSUserDefaultsQS::objectForKey(QStringLiteral("QSShowRecents")), QVariant(false));
    QVERIFY(NSUserDefaultsQS::toggleBoolForKey(QStringLiteral("QSShowRecents")));

    NSUserDefaultsQS::setFloat(0.25f, QStringLiteral("f"));
    QCOMPARE(NSUserDefaultsQS::floatForKey(QStringLiteral("f")), 0.25f);
    NSUserDefaultsQS::setInteger(7, QStringLiteral("i"));
    QCOMPARE(NSUserDefaultsQS::objectForKey(QStringLiteral("i")).typeId(), QMetaType::LongLong);
    NSUserDefaultsQS::removeObjectForKey(QString()); // a nil key does nothing
    QCOMPARE(NSUserDefaultsQS::integerForKey(QStringLiteral("i")), 7);
    NSUserDefaultsQS::removeObjectForKey(QStringLiteral("i"));
    QVERIFY(!NSUserDefaultsQS::objectForKey(QStringLiteral("i")).isValid());
}

void TestNSUserDefaultsQS::nilStoreStoresNothing()
{
    NSUserDefaultsQS::setBool(true, QStringLiteral("b"), nullptr);
    QVERIFY(!NSUserDefaultsQS::boolForKey(QStringLiteral("b"), nullptr));
    QVERIFY(!NSUserDefaultsQS::objectForKey(QStringLiteral("b"), nullptr).isValid());
    QVERIFY(!NSUserDefaultsQS::doOnce(QStringLiteral("o"), nullptr));
    QVERIFY(!NSUserDefaultsQS::doThis(QStringLiteral("o"), 2, nullptr));
    QCOMPARE(NSUserDefaultsQS::countDaysUsed(QStringLiteral("o"), nullptr), 0);
    QVERIFY(!NSUserDefaultsQS::synchronize(nullptr));
    QVERIFY(SettingsStore::standard().persistentDomain().isEmpty());
}

void TestNSUserDefaultsQS::resetAllValuesKeepsDefaults()
{
    SettingsStore &standard = SettingsStore::standard();
    standard.registerDefaults({{"d", 1}});
    NSUserDefaultsQS::setInteger(5, QStringLiteral("d"));
    NSUserDefaultsQS::setBool(true, QStringLiteral("b"));
    NSUserDefaultsQS::resetAllValues();
    QCOMPARE(NSUserDefaultsQS::integerForKey(QStringLiteral("d")), 1);
    QVERIFY(!NSUserDefaultsQS::objectForKey(QStringLiteral("b")).isValid());
    QVERIFY(SettingsStore(standard.filePath()).persistentDomain().isEmpty()); // written at once
}

QTEST_GUILESS_MAIN(TestNSUserDefaultsQS)
#include "tst_NSUserDefaultsQS.moc"

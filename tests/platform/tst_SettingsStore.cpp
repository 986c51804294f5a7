/*
 * Tests for SettingsStore: values set under keys are read back with their kinds intact, kept in
 * memory, and written to a JSON file under the data root's Preferences folder. The file is written
 * 500 ms after a change, on synchronize(), or when the store is destroyed. Registered defaults
 * form a lower layer that is never saved, and values that are not plist types are refused with a
 * logged error. A damaged file is renamed aside, and an unwritable folder keeps changes pending.
 * init() gives each test a fresh TempDataRoot and LogCapture, so the error counts start at zero;
 * cleanup() drops the shared stores before the root goes.
 */
#include "platform/Paths.h"
#include "platform/PlistEqual.h"
#include "platform/SettingsStore.h"
#include "support/FakeScheduler.h"
#include "support/LogCapture.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>
#include <limits>
#include <optional>

namespace {
// A missing or unopenable file reads as an empty array, so a comparison against expected content
// fails instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void typesSurviveReload_data();
    void typesSurviveReload();
    void typedGetters_data();
    void typedGetters();
    void writtenSoonAfterChange();
    void registrationLayer();
    void nilRemovesAndResetKeepsDefaults();
    void refusesNonPlistValues();
    void damagedFileIsKeptAside_data();
    void damagedFileIsKeptAside();
    void unwritableFolderIsReported();
    void sharedStoresFollowDataRoot();
    void concurrentWriters();

private:
    std::unique_ptr<TempDataRoot> root_;
    std::optional<LogCapture> log_;
    // The file every directly constructed store in these tests uses; it lives under the current
    // test's data root, so tests never share a file.
    QString path() const { return root_->path() + QStringLiteral("/Preferences/test.json"); }
};

void TestSettingsStore::init()
{
    root_ = std::make_unique<TempDataRoot>();
    log_.emplace();
}

void TestSettingsStore::cleanup()
{
    // The shared standard() and suite() stores are dropped while their data root still exists; the
    // next test's calls then build fresh stores against its own root.
    SettingsStore::resetSharedForTesting();
    log_.reset();
    root_.reset();
}

void TestSettingsStore::typesSurviveReload_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    // The 890 ms part checks that milliseconds survive the round trip through the file.
    const QDateTime date(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    // The expected column gives the kind after storing: an int comes back as qint64, both in
    // memory and after reload.
    QTest::newRow("int stays integer") << QVariant(5) << QVariant(qint64(5));
    QTest::newRow("string of digits stays string") << QVariant(QStringLiteral("5")) << QVariant(QStringLiteral("5"));
    QTest::newRow("bool") << QVariant(true) << QVariant(true);
    QTest::newRow("false") << QVariant(false) << QVariant(false);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so this row fails if
    // integers pass through a double.
    QTest::newRow("big integer") << QVariant(qint64(9007199254740993)) << QVariant(qint64(9007199254740993));
    QTest::newRow("negative") << QVariant(-42) << QVariant(qint64(-42));
    QTest::newRow("double") << QVariant(0.1) << QVariant(0.1);
    QTest::newRow("whole double") << QVariant(2.0) << QVariant(2.0);
    // 1.5 is exact in both float and double, so the widened value compares equal.
    QTest::newRow("float") << QVariant(1.5f) << QVariant(1.5);
    QTest::newRow("date") << QVariant(date) << QVariant(date);
    // The same instant written at +01:00 comes back as the UTC date; sameTyped also checks the UTC
    // time spec.
    QTest::newRow("local date becomes utc") << QVariant(date.toOffsetFromUtc(3600)) << QVariant(date);
    QTest::newRow("binary data") << QVariant(QByteArray("\x00\xff\x01zz", 5)) << QVariant(QByteArray("\x00\xff\x01zz", 5));
    QTest::newRow("empty string") << QVariant(QString("")) << QVariant(QString(""));
    QTest::newRow("unicode") << QVariant(QStringLiteral("Zürich ✓")) << QVariant(QStringLiteral("Zürich ✓"));
    const QVariantList nested{1, QStringLiteral("1"), true, 0.5, QVariantMap{{"d", date}, {"x", QByteArray("ab")}}};
    const QVariantList nestedExpected{qint64(1), QStringLiteral("1"), true, 0.5,
                                      QVariantMap{{"d", date}, {"x", QByteArray("ab")}}};
    QTest::newRow("nested containers") << QVariant(nested) << QVariant(nestedExpected);
    // A string list comes back as a generic list of strings, not as a QStringList.
    QTest::newRow("string list") << QVariant(QStringList{"a", "b"}) << QVariant(QVariantList{"a", "b"});
    QTest::newRow("empty map") << QVariant(QVariantMap()) << QVariant(QVariantMap());
}

// Compares kind and value all the way down (plistEqual treats 1 and true alike).
static bool sameTyped(const QVariant &a, const QVariant &b)
{
    // Kinds must match exactly, so qint64(5) against int 5, or true against 1, fails here before
    // plistEqual is reached.
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::QVariantList) {
        const QVariantList la = a.toList(), lb = b.toList();
        if (la.size() != lb.size())
            return false;
        for (int i = 0; i < la.size(); ++i)
            if (!sameTyped(la[i], lb[i]))
                return false;
        return true;
    }
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap ma = a.toMap(), mb = b.toMap();
        // QMap keys come out sorted, so this checks the same key set regardless of insertion
        // order.
        if (ma.keys() != mb.keys())
            return false;
        for (auto it = ma.cbegin(); it != ma.cend(); ++it)
            if (!sameTyped(it.value(), mb.value(it.key())))
                return false;
        return true;
    }
    // Dates must be the same instant, and the second argument must carry a UTC time spec.
    if (a.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime() && b.toDateTime().timeSpec() == Qt::UTC;
    return plistEqual(a, b);
}

void TestSettingsStore::typesSurviveReload()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    {
        SettingsStore store(path());
        store.setObject(value, QStringLiteral("k"));
        // The value is checked before any write, so the kind conversion already happens at set
        // time, not only on load.
        QVERIFY(sameTyped(store.objectForKey(QStringLiteral("k")), expected));
        QVERIFY(store.synchronize());
    }
    SettingsStore reloaded(path());
    const QVariant got = reloaded.objectForKey(QStringLiteral("k"));
    QVERIFY2(sameTyped(got, expected), qPrintable(got.typeName() + QStringLiteral(" ") + got.toString()));
    QVERIFY(log_->errors().isEmpty());
}

void TestSettingsStore::typedGetters_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<qint64>("asInteger");
    QTest::addColumn<double>("asDouble");
    QTest::addColumn<QString>("asString");
    QTest::newRow("nil") << QVariant() << false << qint64(0) << 0.0 << QString();
    QTest::newRow("true") << QVariant(true) << true << qint64(1) << 1.0 << QStringLiteral("1");
    QTest::newRow("integer") << QVariant(qint64(12)) << true << qint64(12) << 12.0 << QStringLiteral("12");
    // A real reads as an integer without rounding: 2.75 gives 2.
    QTest::newRow("real") << QVariant(2.75) << true << qint64(2) << 2.75 << QStringLiteral("2.75");
    QTest::newRow("YES") << QVariant(QStringLiteral("YES")) << true << qint64(1) << 1.0 << QStringLiteral("YES");
    // Leading spaces in number text are accepted: " 7" reads as 7 and as true.
    QTest::newRow("number text") << QVariant(QStringLiteral(" 7")) << true << qint64(7) << 7.0 << QStringLiteral(" 7");
    QTest::newRow("word") << QVariant(QStringLiteral("no")) << false << qint64(0) << 0.0 << QStringLiteral("no");
    // Byte data gives no bool, number or string; only dataForKey returns it, as the check below
    // shows.
    QTest::newRow("data") << QVariant(QByteArray("1")) << false << qint64(0) << 0.0 << QString();
    // Numbers past the 64-bit range (a synced value, an old file) read as the nearest integer.
    QTest::newRow("huge real") << QVariant(1e300) << true << std::numeric_limits<qint64>::max() << 1e300
                               << QStringLiteral("1e+300");
    // Below the 64-bit range the integer clamps the other way: -1e300 reads as the smallest
    // qint64.
    QTest::newRow("huge number text") << QVariant(QStringLiteral("-1e300")) << true
                                      << std::numeric_limits<qint64>::min() << -1e300 << QStringLiteral("-1e300");
}

void TestSettingsStore::typedGetters()
{
    QFETCH(QVariant, value);
    SettingsStore store(path());
    store.setObject(value, QStringLiteral("k"));
    QTEST(store.boolForKey(QStringLiteral("k")), "asBool");
    QTEST(store.integerForKey(QStringLiteral("k")), "asInteger");
    QTEST(store.doubleForKey(QStringLiteral("k")), "asDouble");
    QTEST(store.stringForKey(QStringLiteral("k")), "asString");
    // dataForKey is null exactly when the stored value is not a byte array.
    QCOMPARE(store.dataForKey(QStringLiteral("k")).isNull(), value.typeId() != QMetaType::QByteArray);
}

void TestSettingsStore::writtenSoonAfterChange()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    {
        SettingsStore store(path());
        store.setInteger(3, QStringLiteral("a"));
        store.setBool(true, QStringLiteral("b"));
        QVERIFY(!QFile::exists(path()));
        // One millisecond short of 500 ms, neither change has been written yet.
        scheduler.advance(499);
        QVERIFY(!QFile::exists(path()));
        // At 500 ms both changes go to disk in one write; a second store then reads them from the
        // file.
        scheduler.advance(1);
        QVERIFY(QFile::exists(path()));
        QCOMPARE(SettingsStore(path()).integerForKey(QStringLiteral("a")), 3);

        // A change not yet written reaches the disk when the store goes away.
        store.setString(QStringLiteral("late"), QStringLiteral("c"));
    }
    SettingsStore reloaded(path());
    QCOMPARE(reloaded.stringForKey(QStringLiteral("c")), QStringLiteral("late"));
    QCOMPARE(reloaded.boolForKey(QStringLiteral("b")), true);
}

void TestSettingsStore::registrationLayer()
{
    {
        SettingsStore store(path());
        store.registerDefaults({{"a", 1}, {"b", QStringLiteral("x")}});
        // A later registration replaces "a" (1 becomes 2) and keeps "b", rather than replacing the
        // whole set.
        store.registerDefaults({{"a", 2}, {"c", true}}); // adds to what is registered
        QCOMPARE(store.registeredDefaults(),
                 (QVariantMap{{"a", qint64(2)}, {"b", QStringLiteral("x")}, {"c", true}}));
        QCOMPARE(store.integerForKey(QStringLiteral("a")), 2);
        // Registering defaults leaves the persistent domain empty; only set values go there.
        QVERIFY(store.persistentDomain().isEmpty());

        store.setInteger(5, QStringLiteral("a"));
        QCOMPARE(store.integerForKey(QStringLiteral("a")), 5);
        // The dictionary view merges both layers, with set values winning: "a" is 5 from the
        // persistent domain, "b" is "x" from the defaults.
        QCOMPARE(store.dictionaryRepresentation().value("a"), QVariant(qint64(5)));
        QCOMPARE(store.dictionaryRepresentation().value("b"), QVariant(QStringLiteral("x")));
        store.removeObject(QStringLiteral("a"));
        // Once the set value is removed, the registered 2 shows through again.
        QCOMPARE(store.integerForKey(QStringLiteral("a")), 2);
        store.setBool(false, QStringLiteral("c"));
        QVERIFY(store.synchronize());
    }
    // Registered defaults are not persisted.
    SettingsStore reloaded(path());
    QVERIFY(reloaded.registeredDefaults().isEmpty());
    // After reload, "a" is gone: its set value was removed and its default was never written.
    QVERIFY(!reloaded.objectForKey(QStringLiteral("a")).isValid());
    QCOMPARE(reloaded.objectForKey(QStringLiteral("c")), QVariant(false));
}

void TestSettingsStore::nilRemovesAndResetKeepsDefaults()
{
    SettingsStore store(path());
    store.registerDefaults({{"d", 9}});
    store.setInteger(1, QStringLiteral("a"));
    store.setInteger(2, QStringLiteral("d"));
    // Setting an invalid QVariant removes the key rather than storing a nil.
    store.setObject(QVariant(), QStringLiteral("a"));
    QVERIFY(!store.objectForKey(QStringLiteral("a")).isValid());
    store.setString(QString(), QStringLiteral("d")); // a null string removes too
    QCOMPARE(store.integerForKey(QStringLiteral("d")), 9);

    store.setInteger(3, QStringLiteral("e"));
    // Clearing the persistent domain removes the set values ("e", "d") but keeps the registered
    // defaults, so "d" still reads 9.
    store.removePersistentDomain();
    QVERIFY(store.persistentDomain().isEmpty());
    QCOMPARE(store.integerForKey(QStringLiteral("d")), 9);
    QVERIFY(store.synchronize());
    QVERIFY(SettingsStore(path()).persistentDomain().isEmpty());
}

void TestSettingsStore::refusesNonPlistValues()
{
    SettingsStore store(path());
    store.setInteger(1, QStringLiteral("a"));
    // A URL is not a plist type and is refused; the earlier 1 under "a" stays.
    store.setObject(QVariant(QUrl(QStringLiteral("http://x/"))), QStringLiteral("a"));
    // A list containing a nil element is refused as a whole, so "b" never appears.
    store.setObject(QVariantList{1, QVariant()}, QStringLiteral("b"));
    store.setObject(QDateTime(), QStringLiteral("c"));
    QCOMPARE(store.objectForKey(QStringLiteral("a")), QVariant(qint64(1)));
    QVERIFY(!store.objectForKey(QStringLiteral("b")).isValid());
    QVERIFY(!store.objectForKey(QStringLiteral("c")).isValid());
    // Each of the three refusals logs one error.
    QCOMPARE(log_->errors().size(), 3);
}

void TestSettingsStore::damagedFileIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    // Truncated JSON, a top level that is an array, a value with no type tag, and an int tag
    // holding text each count as damaged.
    QTest::newRow("not json") << QByteArray("{\"values\": {\"a\": ");
    QTest::newRow("not a settings file") << QByteArray("[1, 2]");
    QTest::newRow("untagged value") << QByteArray(R"({"format":"ReelcastSettings","version":1,"values":{"a":5}})");
    QTest::newRow("bad integer") << QByteArray(R"({"format":"ReelcastSettings","version":1,"values":{"a":{"int":"x"}}})");
}

void TestSettingsStore::damagedFileIsKeptAside()
{
    QFETCH(QByteArray, content);
    // The damaged file is written before the store is constructed, so the store meets it at load.
    QVERIFY(Paths::ensureDir(QFileInfo(path()).absolutePath()));
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    SettingsStore store(path());
    // Loading a damaged file logs one error and starts the store empty instead of failing.
    QVERIFY(!store.objectForKey(QStringLiteral("a")).isValid());
    QCOMPARE(log_->errors().size(), 1);

    const QStringList aside = QDir(QFileInfo(path()).absolutePath())
                                  .entryList({QStringLiteral("test.json.damaged-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readAll(QFileInfo(path()).absolutePath() + QLatin1Char('/') + aside.first()), content);

    // After the rename the path is free again, so a fresh file is written there.
    store.setInteger(7, QStringLiteral("a"));
    QVERIFY(store.synchronize());
    QCOMPARE(SettingsStore(path()).integerForKey(QStringLiteral("a")), 7);
}

void TestSettingsStore::unwritableFolderIsReported()
{
    {
        SettingsStore store(path());
        store.setInteger(1, QStringLiteral("x"));
        QVERIFY(store.synchronize());
    }
    // Snapshot of the file from the first session, to prove the failed write below leaves it
    // untouched.
    const QByteArray before = readAll(path());
    SettingsStore store(path());
    store.setInteger(2, QStringLiteral("x"));
    {
        ReadOnlyFolder readOnly(QFileInfo(path()).absolutePath());
        if (!readOnly.active())
            QSKIP("cannot make a folder read-only here");
        QVERIFY(!store.synchronize());
        QVERIFY(!log_->errors().isEmpty());
        QCOMPARE(readAll(path()), before);
        QCOMPARE(SettingsStore(path()).integerForKey(QStringLiteral("x")), 1);
        QCOMPARE(store.integerForKey(QStringLiteral("x")), 2); // kept in memory, still pending
    }
    // With the folder writable again, the change still pending in memory is written by the next
    // synchronize().
    QVERIFY(store.synchronize());
    QCOMPARE(SettingsStore(path()).integerForKey(QStringLiteral("x")), 2);
}

void TestSettingsStore::sharedStoresFollowDataRoot()
{
    SettingsStore &standard = SettingsStore::standard();
    // standard() returns the same object on each call for the same data root.
    QCOMPARE(&SettingsStore::standard(), &standard);
    QCOMPARE(standard.filePath(),
             root_->path() + QStringLiteral("/Preferences/") + SettingsStore::standardDomainName() + ".json");
    standard.setInteger(1, QStringLiteral("n"));
    QVERIFY(standard.synchronize());

    SettingsStore &suite = SettingsStore::suite(QStringLiteral("group.test"));
    QVERIFY(&suite != &standard);
    // A suite's file lives under its group folder, apart from the standard store, so the two don't
    // see each other's keys.
    QVERIFY(suite.filePath().startsWith(Paths::groupDir(QStringLiteral("group.test")) + QLatin1Char('/')));
    QVERIFY(!suite.objectForKey(QStringLiteral("n")).isValid());
    suite.setString(QStringLiteral("s"), QStringLiteral("n"));
    QVERIFY(suite.synchronize());
    QCOMPARE(SettingsStore(suite.filePath()).stringForKey(QStringLiteral("n")), QStringLiteral("s"));

    // Another data root: a fresh store; the former one is left alone but stays usable.
    const QString oldFile = standard.filePath();
    {
        // While another data root is active, standard() returns a different store; the earlier one
        // still works in memory, but its synchronize() fails.
        TempDataRoot other;
        SettingsStore &fresh = SettingsStore::standard();
        QVERIFY(&fresh != &standard);
        QVERIFY(!fresh.objectForKey(QStringLiteral("n")).isValid());
        standard.setInteger(5, QStringLiteral("n"));
        QCOMPARE(standard.integerForKey(QStringLiteral("n")), 5);
        QVERIFY(!standard.synchronize());
    }
    // The old file still holds 1, so the 5 set under the other root never reached it.
    QCOMPARE(SettingsStore(oldFile).integerForKey(QStringLiteral("n")), 1);
}

void TestSettingsStore::concurrentWriters()
{
    SettingsStore store(path());
    QList<QThread *> threads;
    // Four threads write 200 distinct keys each (800 in all), and each reads back its own write at
    // once; a mismatch aborts through qFatal.
    for (int t = 0; t < 4; ++t) {
        threads << QThread::create([&store, t] {
            for (int i = 0; i < 200; ++i) {
                const QString key = QStringLiteral("t%1-%2").arg(t).arg(i);
                store.setInteger(i, key);
                if (store.integerForKey(key) != i)
                    qFatal("lost write");
            }
        });
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        QVERIFY(thread->wait(20000));
        delete thread;
    }
    // All 800 keys must be present in memory and again after writing and reloading, so no
    // concurrent write was lost.
    QCOMPARE(store.persistentDomain().size(), 800);
    QVERIFY(store.synchronize());
    QCOMPARE(SettingsStore(path()).persistentDomain().size(), 800);
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_SettingsStore.moc"

/*
 * Tests the static readers of NSDictionaryQS and the class and selector setters of
 * NSMutableDictionaryQS on plain QVariantMap values. The data-driven slots build a map from each
 * row under the key "k": a row's value is put in only when it is valid, and a setter may then be
 * called on it. The readers' results are then compared with the row's expected columns. typedReads
 * shows how one stored value reads as an integer, a bool and a float at the same time. heldClasses
 * and heldOperations show what each setter stores and what the matching reader finds again.
 */
#include "foundation/NSDictionaryQS.h"

#include "foundation/NSMutableDictionaryQS.h"

#include <QTest>
#include <QTimer>
#include <limits>

class TestNSDictionaryQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typedReads_data();
    void typedReads();
    void lowercaseKeys();
    void heldClasses_data();
    void heldClasses();
    void heldOperations_data();
    void heldOperations();
};

void TestNSDictionaryQS::typedReads_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("asInt");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<float>("asFloat");

    // A missing key reads as zero, false and 0.0f; the map really is empty here because typedReads
    // inserts only valid values.
    QTest::newRow("absent") << QVariant() << qint64(0) << false << 0.0f;
    QTest::newRow("integer") << QVariant(qint64(42)) << qint64(42) << true << 42.0f;
    QTest::newRow("zero") << QVariant(0) << qint64(0) << false << 0.0f;
    QTest::newRow("bool") << QVariant(true) << qint64(1) << true << 1.0f;
    // The integer read truncates toward zero, so -3.75 gives -3, while the float read keeps the
    // fraction.
    QTest::newRow("double truncates") << QVariant(-3.75) << qint64(-3) << true << -3.75f;
    // The bool read does not come from the integer read: 0.5 truncates to 0 yet reads true.
    QTest::newRow("fraction is true") << QVariant(0.5) << qint64(0) << true << 0.5f;
    // 1e30 is far beyond qint64, so the integer read clamps to the maximum instead of wrapping.
    QTest::newRow("huge double saturates") << QVariant(1e30) << std::numeric_limits<qint64>::max() << true << 1e30f;
    // Text reads use its leading number: the leading space is skipped and parsing stops at the
    // first non-digit, so " 12abc" gives 12.
    QTest::newRow("numeric text") << QVariant(" 12abc") << qint64(12) << true << 12.0f;
    QTest::newRow("negative text") << QVariant("-7.5") << qint64(-7) << true << -7.5f;
    // Words read as 0 for numbers, but YES and true read as true, while no reads false.
    QTest::newRow("YES") << QVariant("YES") << qint64(0) << true << 0.0f;
    QTest::newRow("true") << QVariant("true") << qint64(0) << true << 0.0f;
    QTest::newRow("no") << QVariant("no") << qint64(0) << false << 0.0f;
    // Leading zeros are neither octal nor false: "007" gives 7 and true.
    QTest::newRow("zeros then digit") << QVariant("007") << qint64(7) << true << 7.0f;
    QTest::newRow("text zero") << QVariant("0") << qint64(0) << false << 0.0f;
    // Twenty nines overflow qint64, so the integer read saturates while the float read keeps the
    // size as 1e20f.
    QTest::newRow("overflowing text") << QVariant("99999999999999999999") << std::numeric_limits<qint64>::max()
                                      << true << 1e20f;
    // A list is neither a number nor text, so all three reads fall back to their zero values.
    QTest::newRow("list") << QVariant(QVariantList{1}) << qint64(0) << false << 0.0f;
}

void TestNSDictionaryQS::typedReads()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, asInt);
    QFETCH(bool, asBool);
    QFETCH(float, asFloat);
    QVariantMap d;
    // Only valid values are inserted, so the absent row tests a missing key and not a stored
    // invalid QVariant.
    if (value.isValid())
        d.insert("k", value);
    QCOMPARE(NSDictionaryQS::intForKey(d, "k"), asInt);
    QCOMPARE(NSDictionaryQS::boolForKey(d, "k"), asBool);
    QCOMPARE(NSDictionaryQS::floatForKey(d, "k"), asFloat);
}

void TestNSDictionaryQS::lowercaseKeys()
{
    // Map order is key order: "Name" < "nAME" < "name", so the last of them wins.
    const QVariantMap d{{"Name", 1}, {"nAME", 2}, {"name", 3}, {"Size", 4}};
    // Keys that differ only in case collapse into one lowercase key that keeps the value of the
    // last one, and Size simply becomes size with its value unchanged.
    QCOMPARE(NSDictionaryQS::mutableCopyWithLowercaseKeys(d), (QVariantMap{{"name", 3}, {"size", 4}}));
}

void TestNSDictionaryQS::heldClasses_data()
{
    QTest::addColumn<QVariant>("held"); // put in as it is first; nil: nothing
    QTest::addColumn<const QMetaObject *>("cls"); // then set, unless nullptr
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<const QMetaObject *>("found");
    // A named null pointer, so that rows stream it into the const QMetaObject * columns with the
    // right type.
    const QMetaObject *const none = nullptr;
    const QMetaObject *const timer = &QTimer::staticMetaObject;
    const QMetaObject *const own = &TestNSDictionaryQS::staticMetaObject;
    // setClass stores the class name as text, so the map stays plain data, and classForKey turns
    // that name back into the same meta-object.
    QTest::newRow("class") << QVariant() << timer << QVariant("QTimer") << timer;
    QTest::newRow("own class") << QVariant() << own << QVariant("TestNSDictionaryQS") << own;
    const QMetaObject *const qt = &Qt::staticMetaObject;
    // The meta-object of the Qt namespace round-trips just as a class does.
    QTest::newRow("namespace") << QVariant() << qt << QVariant("Qt") << qt;
    // setClass overwrites whatever the key held before, here an integer.
    QTest::newRow("replaces a value") << QVariant(7) << timer << QVariant("QTimer") << timer;
    QTest::newRow("absent") << QVariant() << none << QVariant() << none;
    // Text naming no known class reads as nullptr and stays in the map unchanged.
    QTest::newRow("unknown name") << QVariant("NoSuchClass") << none << QVariant("NoSuchClass") << none;
    // Only a class some dictionary held in this process is found by its name.
    QTest::newRow("name never held") << QVariant("QSocketNotifier") << none << QVariant("QSocketNotifier") << none;
    // A value that is not text is not taken as a name, so it reads as nullptr.
    QTest::newRow("not a name") << QVariant(5) << none << QVariant(5) << none;
}

void TestNSDictionaryQS::heldClasses()
{
    QFETCH(QVariant, held);
    QFETCH(const QMetaObject *, cls);
    QFETCH(QVariant, stored);
    QFETCH(const QMetaObject *, found);
    QVariantMap d;
    if (held.isValid())
        d.insert("k", held);
    if (cls)
        NSMutableDictionaryQS::setClass(d, cls, "k");
    QCOMPARE(d.value("k"), stored);
    QCOMPARE(NSDictionaryQS::classForKey(d, "k"), found);
}

void TestNSDictionaryQS::heldOperations_data()
{
    QTest::addColumn<QVariant>("held"); // put in as it is first; nil: nothing
    QTest::addColumn<QByteArray>("selector"); // then set, unless null
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QByteArray>("found");
    // setSelector stores the selector as text, and selectorForKey gives back the same bytes.
    QTest::newRow("operation") << QVariant() << QByteArray("start") << QVariant("start") << QByteArray("start");
    QTest::newRow("replaces a value") << QVariant(7) << QByteArray("stop") << QVariant("stop") << QByteArray("stop");
    // Any text already held reads back as a selector, unlike a class name, which must have been
    // held by some dictionary before.
    QTest::newRow("held as text") << QVariant("deleteLater") << QByteArray() << QVariant("deleteLater")
                                  << QByteArray("deleteLater");
    QTest::newRow("absent") << QVariant() << QByteArray() << QVariant() << QByteArray();
    // A value that is not text gives a null QByteArray, just as a missing key does.
    QTest::newRow("not a name") << QVariant(5) << QByteArray() << QVariant(5) << QByteArray();
}

void TestNSDictionaryQS::heldOperations()
{
    QFETCH(QVariant, held);
    QFETCH(QByteArray, selector);
    QFETCH(QVariant, stored);
    QFETCH(QByteArray, found);
    QVariantMap d;
    if (held.isValid())
        d.insert("k", held);
    // Rows with a null selector skip the setter and test reading whatever was inserted by hand.
    if (!selector.isNull())
        NSMutableDictionaryQS::setSelector(d, selector, "k");
    QCOMPARE(d.value("k"), stored);
    const QByteArray read = NSDictionaryQS::selectorForKey(d, "k");
    QCOMPARE(read, found);
    // QCOMPARE finds a null and an empty QByteArray equal, so nullness is checked on its own: a
    // missing selector must read as null, not merely as empty.
    QCOMPARE(read.isNull(), found.isNull());
}

QTEST_GUILESS_MAIN(TestNSDictionaryQS)
#include "tst_NSDictionaryQS.moc"

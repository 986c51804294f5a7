#include "foundation/QSOrderedMutableDictionary.h"

#include <QTest>

class TestQSOrderedMutableDictionary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsFirstInsertionOrder();
    void insertAtIndex_data();
    void insertAtIndex();
    void trimKeepsNewest_data();
    void trimKeepsNewest();
    void removeMovesFirstKey();
    void readsOutOfRangeAnswerNil();
    void nilValueRemoves();
    void keyValuesRoundTrip();
    void fromKeyValues_data();
    void fromKeyValues();
    void initialiserKeepsGivenOrder();
};

void TestQSOrderedMutableDictionary::keepsFirstInsertionOrder()
{
    QSOrderedMutableDictionary d;
    d.setObject(1, "b");
    d.setObject(2, "a");
    d.setObject(3, "c");
    d.setObject(4, "a");
    QCOMPARE(d.allKeys(), (QStringList{"b", "a", "c"}));
    QCOMPARE(d.objectForKey("a"), QVariant(4));
    QCOMPARE(d.count(), 3);
    QCOMPARE(d.firstKey(), QString("b"));
    QCOMPARE(d.lastKey(), QString("c"));
    QCOMPARE(d.keyAtIndex(1), QString("a"));
    QCOMPARE(d.objectAtIndex(2), QVariant(3));
}

void TestQSOrderedMutableDictionary::insertAtIndex_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("new key first") << "z" << qsizetype(0) << QStringList{"z", "a", "b", "c"} << QVariant(9);
    QTest::newRow("new key middle") << "z" << qsizetype(2) << QStringList{"a", "b", "z", "c"} << QVariant(9);
    QTest::newRow("new key at count") << "z" << qsizetype(3) << QStringList{"a", "b", "c", "z"} << QVariant(9);
    QTest::newRow("present key keeps place") << "c" << qsizetype(0) << QStringList{"a", "b", "c"} << QVariant(9);
    QTest::newRow("index past end appends") << "z" << qsizetype(99) << QStringList{"a", "b", "c", "z"} << QVariant(9);
    QTest::newRow("negative index inserts first") << "z" << qsizetype(-5) << QStringList{"z", "a", "b", "c"}
                                                  << QVariant(9);
}

void TestQSOrderedMutableDictionary::insertAtIndex()
{
    QFETCH(QString, key);
    QFETCH(qsizetype, index);
    QFETCH(QStringList, keys);
    QFETCH(QVariant, value);
    QSOrderedMutableDictionary d({1, 2, 3}, {"a", "b", "c"});
    d.setObject(value, key, index);
    QCOMPARE(d.allKeys(), keys);
    QCOMPARE(d.objectForKey(key), value);
}

void TestQSOrderedMutableDictionary::trimKeepsNewest_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("2 of 4") << qsizetype(2) << QStringList{"c", "d"};
    QTest::newRow("more than count") << qsizetype(10) << QStringList{"a", "b", "c", "d"};
    QTest::newRow("zero") << qsizetype(0) << QStringList{};
    QTest::newRow("negative") << qsizetype(-1) << QStringList{};
}

void TestQSOrderedMutableDictionary::trimKeepsNewest()
{
    QFETCH(qsizetype, size);
    QFETCH(QStringList, keys);
    QSOrderedMutableDictionary d({1, 2, 3, 4}, {"a", "b", "c", "d"});
    d.trimToSize(size);
    QCOMPARE(d.allKeys(), keys);
    QCOMPARE(d.dictionary().keys(), keys); // entries and order stay in step
}

void TestQSOrderedMutableDictionary::removeMovesFirstKey()
{
    QSOrderedMutableDictionary d({1, 2, 3}, {"a", "b", "c"});
    d.removeObject("a");
    QCOMPARE(d.firstKey(), QString("b"));
    QCOMPARE(d.count(), 2);
    QVERIFY(!d.contains("a"));
    d.removeObject("missing");
    QCOMPARE(d.count(), 2);
}

void TestQSOrderedMutableDictionary::readsOutOfRangeAnswerNil()
{
    QSOrderedMutableDictionary empty;
    QVERIFY(empty.firstKey().isNull());
    QVERIFY(empty.lastKey().isNull());
    QSOrderedMutableDictionary d({1}, {"a"});
    QVERIFY(d.keyAtIndex(-1).isNull());
    QVERIFY(d.keyAtIndex(1).isNull());
    QVERIFY(!d.objectAtIndex(-1).isValid());
    QVERIFY(!d.objectAtIndex(1).isValid());
    QVERIFY(!d.objectForKey("b").isValid());
}

void TestQSOrderedMutableDictionary::nilValueRemoves()
{
    QSOrderedMutableDictionary d({1, 2}, {"a", "b"});
    d.setObject(QVariant(), "a");
    QCOMPARE(d.allKeys(), QStringList{"b"});
}

void TestQSOrderedMutableDictionary::keyValuesRoundTrip()
{
    QSOrderedMutableDictionary d({"x", 2, true}, {"k3", "k1", "k2"});
    const QVariantList flat = d.arrayOfKeyValues();
    QCOMPARE(flat, (QVariantList{"k3", "x", "k1", 2, "k2", true}));
    const QSOrderedMutableDictionary back = QSOrderedMutableDictionary::dictionaryWithArrayOfKeyValues(flat);
    QCOMPARE(back.allKeys(), d.allKeys());
    QCOMPARE(back.dictionary(), d.dictionary());
}

void TestQSOrderedMutableDictionary::fromKeyValues_data()
{
    QTest::addColumn<QVariantList>("flat");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QVariantMap>("entries");

    QTest::newRow("odd last element ignored") << QVariantList{"k1", 1, "k2"} << QStringList{"k1"}
                                              << QVariantMap{{"k1", 1}};
    QTest::newRow("one element") << QVariantList{"k1"} << QStringList{} << QVariantMap{};
    QTest::newRow("empty") << QVariantList{} << QStringList{} << QVariantMap{};
    QTest::newRow("nil value sets nothing") << QVariantList{"k1", QVariant(), "k2", 2} << QStringList{"k2"}
                                            << QVariantMap{{"k2", 2}};
    QTest::newRow("repeated key keeps first place") << QVariantList{"a", 1, "b", 2, "a", 3} << QStringList{"a", "b"}
                                                    << QVariantMap{{"a", 3}, {"b", 2}};
}

void TestQSOrderedMutableDictionary::fromKeyValues()
{
    QFETCH(QVariantList, flat);
    QFETCH(QStringList, keys);
    QFETCH(QVariantMap, entries);
    const QSOrderedMutableDictionary d = QSOrderedMutableDictionary::dictionaryWithArrayOfKeyValues(flat);
    QCOMPARE(d.allKeys(), keys);
    QCOMPARE(d.dictionary(), entries);
}

void TestQSOrderedMutableDictionary::initialiserKeepsGivenOrder()
{
    // Not sorted: the order of the arguments, whatever a map would make of it.
    QSOrderedMutableDictionary d({1, 2, 3, 4}, {"zeta", "alpha", "mu", "alpha"});
    QCOMPARE(d.allKeys(), (QStringList{"zeta", "alpha", "mu"}));
    QCOMPARE(d.objectForKey("alpha"), QVariant(4));
    // Lists of different lengths: the extra elements are ignored.
    QSOrderedMutableDictionary shorter({1}, {"a", "b"});
    QCOMPARE(shorter.allKeys(), QStringList{"a"});
}

QTEST_GUILESS_MAIN(TestQSOrderedMutableDictionary)
#include "tst_QSOrderedMutableDictionary.moc"

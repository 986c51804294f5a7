/*
 * Checks the NSArrayQS helpers over QVariantList: index lookup that gives an invalid QVariant out
 * of range, string de-duplication, random picking and first-match lookup. The rows show the rules
 * each helper keeps on edge cases: negative or past-the-end indexes, non-string elements,
 * neighbouring duplicates, empty lists and number-versus-string equality.
 */
#include "foundation/NSArrayQS.h"

#include <QSet>
#include <QTest>

class TestNSArrayQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void safeObjectAtIndex_data();
    void safeObjectAtIndex();
    void uniqueStrings_data();
    void uniqueStrings();
    void randomObjectCoversEveryElement();
    void firstObjectMatching_data();
    void firstObjectMatching();
};

void TestNSArrayQS::safeObjectAtIndex_data()
{
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("first") << qsizetype(0) << QVariant("a");
    QTest::newRow("last") << qsizetype(2) << QVariant("c");
    // Both -1 and the count 3 fall outside 0..2 and give an invalid QVariant rather than failing.
    QTest::newRow("negative") << qsizetype(-1) << QVariant();
    QTest::newRow("count") << qsizetype(3) << QVariant();
}

void TestNSArrayQS::safeObjectAtIndex()
{
    QFETCH(qsizetype, index);
    QFETCH(QVariant, expected);
    QCOMPARE(NSArrayQS::safeObjectAtIndex({"a", "b", "c"}, index), expected);
}

void TestNSArrayQS::uniqueStrings_data()
{
    QTest::addColumn<QVariantList>("input");
    QTest::addColumn<QStringList>("expected");
    // The rows fit a stable case-insensitive sort followed by removal of exactly equal neighbours.
    // b, A, a, b sorts to A, a, b, b and gives A, a, b, with the number 5 dropped. In a, A, a all
    // three compare equal ignoring case, so the order stays and no neighbours are equal.
    QTest::newRow("mixed") << QVariantList{"b", "A", "a", "b", 5} << QStringList{"A", "a", "b"};
    QTest::newRow("only duplicates next to each other go")
        << QVariantList{"a", "A", "a"} << QStringList{"a", "A", "a"};
    QTest::newRow("addresses") << QVariantList{"10.0.0.2", "10.0.0.1", "10.0.0.2"}
                               << QStringList{"10.0.0.1", "10.0.0.2"};
    QTest::newRow("no strings") << QVariantList{1, true} << QStringList{};
}

void TestNSArrayQS::uniqueStrings()
{
    QFETCH(QVariantList, input);
    QFETCH(QStringList, expected);
    QCOMPARE(NSArrayQS::arrayOfUniqueStrings(input), expected);
}

void TestNSArrayQS::randomObjectCoversEveryElement()
{
    // An empty list gives an invalid QVariant.
    QVERIFY(!NSArrayQS::randomObject({}).isValid());
    const QVariantList list{"a", "b", "c"};
    QSet<QString> seen;
    // Draws stop once all three elements have been seen, and every draw must come from the list.
    for (int i = 0; i < 300 && seen.size() < 3; ++i) {
        const QVariant v = NSArrayQS::randomObject(list);
        QVERIFY(list.contains(v));
        seen.insert(v.toString());
    }
    QCOMPARE(seen.size(), 3);
}

void TestNSArrayQS::firstObjectMatching_data()
{
    QTest::addColumn<QVariant>("object");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("string") << QVariant("5") << QVariant("5");
    // 2.0 matches the list's integer 2, and the list's own element is returned, typed int.
    QTest::newRow("number equal to double") << QVariant(2.0) << QVariant(2);
    // The string "2" does not match the number 2.
    QTest::newRow("string is not number") << QVariant("2") << QVariant();
    QTest::newRow("missing") << QVariant("x") << QVariant();
}

void TestNSArrayQS::firstObjectMatching()
{
    QFETCH(QVariant, object);
    QFETCH(QVariant, expected);
    const QVariant found = NSArrayQS::firstObjectMatchingObject({1, 2, "5"}, object);
    QCOMPARE(found.isValid(), expected.isValid());
    if (expected.isValid()) {
        // The type is compared too, so a found element must be the list's own value, not the
        // query.
        QCOMPARE(found.typeId(), expected.typeId());
        QCOMPARE(found, expected);
    }
}

QTEST_GUILESS_MAIN(TestNSArrayQS)
#include "tst_NSArrayQS.moc"

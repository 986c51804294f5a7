/*
 * Tests the NSMutableArrayQS helpers that change a QVariantList in place: guarded appends, stable
 * sorts of map items by a string or number property, and reversal. Each item is a map built by
 * item, whose name field identifies it, and names reads the resulting order back as a list of
 * those names.
 */
#include "foundation/NSMutableArrayQS.h"

#include <QTest>

namespace {
QStringList names(const QVariantList &list)
{
    QStringList result;
    for (const QVariant &v : list)
        result.append(v.toMap().value("name").toString());
    return result;
}

// The title or size is left out when it is invalid, so the sorts also meet items that lack the
// property.
QVariant item(const QString &name, const QVariant &title, const QVariant &size)
{
    QVariantMap map{{"name", name}};
    if (title.isValid())
        map.insert("title", title);
    if (size.isValid())
        map.insert("size", size);
    return map;
}
} // namespace

class TestNSMutableArrayQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void safeAddObject();
    void sortByString();
    void sortByNumber();
    void reverse_data();
    void reverse();
};

void TestNSMutableArrayQS::safeAddObject()
{
    QVariantList list;
    // An invalid QVariant is not added, but any valid value is, so the list ends with two items.
    NSMutableArrayQS::safeAddObject(list, QVariant());
    NSMutableArrayQS::safeAddObject(list, "a");
    NSMutableArrayQS::safeAddObject(list, QString()); // a null string is still a string
    QCOMPARE(list.size(), 2);
}

void TestNSMutableArrayQS::sortByString()
{
    // Alpha and alpha tie when case is ignored and keep their input order, 2 before 4.
    QVariantList list{item("1", "beta", {}), item("2", "Alpha", {}), item("3", {}, {}), item("4", "alpha", {}),
                      item("5", "Gamma", {})};
    NSMutableArrayQS::sortUsingStringProperty(list, "title");
    // Ignoring case, stable for equal titles, missing titles first.
    QCOMPARE(names(list), (QStringList{"3", "2", "4", "1", "5"}));
}

void TestNSMutableArrayQS::sortByNumber()
{
    // c and d are 2^53+1 and 2^53, which a double can't tell apart, so d coming before c shows
    // large integers are compared exactly; the integer 10 and the double 9.5 are compared by
    // value.
    QVariantList list{item("a", {}, 10), item("b", {}, 9.5), item("c", {}, qint64(9007199254740993LL)),
                      item("d", {}, qint64(9007199254740992LL)), item("e", {}, -1)};
    NSMutableArrayQS::sortUsingNumberProperty(list, "size");
    QCOMPARE(names(list), (QStringList{"e", "b", "a", "d", "c"}));
}

void TestNSMutableArrayQS::reverse_data()
{
    QTest::addColumn<QVariantList>("input");
    QTest::addColumn<QVariantList>("expected");
    // Empty and one-item lists stay as they are, and an odd length keeps its middle item in place.
    QTest::newRow("empty") << QVariantList{} << QVariantList{};
    QTest::newRow("one") << QVariantList{1} << QVariantList{1};
    QTest::newRow("odd") << QVariantList{1, 2, 3} << QVariantList{3, 2, 1};
    QTest::newRow("even") << QVariantList{1, 2, 3, 4} << QVariantList{4, 3, 2, 1};
}

void TestNSMutableArrayQS::reverse()
{
    QFETCH(QVariantList, input);
    QFETCH(QVariantList, expected);
    NSMutableArrayQS::reverse(input);
    QCOMPARE(input, expected);
}

QTEST_GUILESS_MAIN(TestNSMutableArrayQS)
#include "tst_NSMutableArrayQS.moc"

#include "foundation/NSDictionaryQS.h"

#include <QTest>
#include <limits>

class TestNSDictionaryQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typedReads_data();
    void typedReads();
    void lowercaseKeys();
};

void TestNSDictionaryQS::typedReads_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("asInt");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<float>("asFloat");

    QTest::newRow("absent") << QVariant() << qint64(0) << false << 0.0f;
    QTest::newRow("integer") << QVariant(qint64(42)) << qint64(42) << true << 42.0f;
    QTest::newRow("zero") << QVariant(0) << qint64(0) << false << 0.0f;
    QTest::newRow("bool") << QVariant(true) << qint64(1) << true << 1.0f;
    QTest::newRow("double truncates") << QVariant(-3.75) << qint64(-3) << true << -3.75f;
    QTest::newRow("fraction is true") << QVariant(0.5) << qint64(0) << true << 0.5f;
    QTest::newRow("huge double saturates") << QVariant(1e30) << std::numeric_limits<qint64>::max() << true << 1e30f;
    QTest::newRow("numeric text") << QVariant(" 12abc") << qint64(12) << true << 12.0f;
    QTest::newRow("negative text") << QVariant("-7.5") << qint64(-7) << true << -7.5f;
    QTest::newRow("YES") << QVariant("YES") << qint64(0) << true << 0.0f;
    QTest::newRow("true") << QVariant("true") << qint64(0) << true << 0.0f;
    QTest::newRow("no") << QVariant("no") << qint64(0) << false << 0.0f;
    QTest::newRow("zeros then digit") << QVariant("007") << qint64(7) << true << 7.0f;
    QTest::newRow("text zero") << QVariant("0") << qint64(0) << false << 0.0f;
    QTest::newRow("overflowing text") << QVariant("99999999999999999999") << std::numeric_limits<qint64>::max()
                                      << true << 1e20f;
    QTest::newRow("list") << QVariant(QVariantList{1}) << qint64(0) << false << 0.0f;
}

void TestNSDictionaryQS::typedReads()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, asInt);
    QFETCH(bool, asBool);
    QFETCH(float, asFloat);
    QVariantMap d;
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
    QCOMPARE(NSDictionaryQS::mutableCopyWithLowercaseKeys(d), (QVariantMap{{"name", 3}, {"size", 4}}));
}

QTEST_GUILESS_MAIN(TestNSDictionaryQS)
#include "tst_NSDictionaryQS.moc"

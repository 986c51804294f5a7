#include "foundation/NSMutableDictionaryQS.h"
#include "foundation/QSJson.h"

#include <QTest>

class TestNSMutableDictionaryQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void safeSetObject();
    void typedSetters();
};

void TestNSMutableDictionaryQS::safeSetObject()
{
    QVariantMap d{{"a", 1}};
    NSMutableDictionaryQS::safeSetObject(d, "x", QString());
    QCOMPARE(d, (QVariantMap{{"a", 1}}));
    NSMutableDictionaryQS::safeSetObject(d, "x", "b");
    QCOMPARE(d.value("b"), QVariant("x"));
    NSMutableDictionaryQS::safeSetObject(d, QVariant(), "a");
    QVERIFY(!d.contains("a"));
    NSMutableDictionaryQS::safeSetObject(d, QVariant(), "missing");
    QCOMPARE(d.size(), 1);
}

void TestNSMutableDictionaryQS::typedSetters()
{
    QVariantMap d;
    NSMutableDictionaryQS::setInt(d, 9007199254740993LL, "i");
    NSMutableDictionaryQS::setBool(d, true, "t");
    NSMutableDictionaryQS::setBool(d, false, "f");
    NSMutableDictionaryQS::setFloat(d, 0.1f, "x");
    QCOMPARE(d.value("i").typeId(), QMetaType::LongLong);
    QCOMPARE(d.value("i").toLongLong(), 9007199254740993LL);
    QCOMPARE(d.value("t").typeId(), QMetaType::LongLong);
    QCOMPARE(d.value("t").toLongLong(), 1);
    QCOMPARE(d.value("f").toLongLong(), 0);
    QCOMPARE(d.value("x").typeId(), QMetaType::Double);
    QCOMPARE(float(d.value("x").toDouble()), 0.1f);
    // Stored values write as the short forms one would expect.
    QCOMPARE(QSJson::qsJsonString(d), QString(R"({"f":0,"i":9007199254740993,"t":1,"x":0.1})"));
}

QTEST_GUILESS_MAIN(TestNSMutableDictionaryQS)
#include "tst_NSMutableDictionaryQS.moc"

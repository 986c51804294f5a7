/*
 * Tests the NSMutableDictionaryQS setters on a QVariantMap, reading the results back with
 * NSDictionaryQS and QSJson. safeSetObject must skip null strings and remove a key when given an
 * invalid value. The typed setters must store types that JSON writes in their short form. Class
 * and selector values must be stored as names that still work as a class test and as a method
 * call.
 */
#include "foundation/NSDictionaryQS.h"
#include "foundation/NSMutableDictionaryQS.h"
#include "foundation/QSJson.h"

#include <QTest>
#include <QTimer>

class TestNSMutableDictionaryQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void safeSetObject();
    void typedSetters();
    void classesAndOperations();
};

void TestNSMutableDictionaryQS::safeSetObject()
{
    QVariantMap d{{"a", 1}};
    // The value comes before the key, and a null string is not stored, so the map stays as it was.
    NSMutableDictionaryQS::safeSetObject(d, "x", QString());
    QCOMPARE(d, (QVariantMap{{"a", 1}}));
    NSMutableDictionaryQS::safeSetObject(d, "x", "b");
    QCOMPARE(d.value("b"), QVariant("x"));
    // An invalid value removes the key, and removing a key that isn't there changes nothing.
    NSMutableDictionaryQS::safeSetObject(d, QVariant(), "a");
    QVERIFY(!d.contains("a"));
    NSMutableDictionaryQS::safeSetObject(d, QVariant(), "missing");
    QCOMPARE(d.size(), 1);
}

void TestNSMutableDictionaryQS::typedSetters()
{
    QVariantMap d;
    // 2^53+1 stays exact because integers are stored as qint64, not as double.
    NSMutableDictionaryQS::setInt(d, 9007199254740993LL, "i");
    // Bools are stored as the integers 1 and 0, which is why JSON writes 1 and 0 rather than true
    // and false.
    NSMutableDictionaryQS::setBool(d, true, "t");
    NSMutableDictionaryQS::setBool(d, false, "f");
    // The float is widened to double, so the check narrows it back before comparing, and JSON
    // still writes it as 0.1.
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

void TestNSMutableDictionaryQS::classesAndOperations()
{
    QVariantMap d;
    NSMutableDictionaryQS::setClass(d, &QTimer::staticMetaObject, "class");
    NSMutableDictionaryQS::setSelector(d, "start", "operation");
    // What is held tells the class of an object and runs the operation on it.
    const QMetaObject *cls = NSDictionaryQS::classForKey(d, "class");
    QVERIFY(cls);
    QTimer timer;
    QObject plain;
    // QMetaObject::cast returns non-null only for objects of that class or a subclass of it.
    QVERIFY(cls->cast(&timer));
    QVERIFY(!cls->cast(&plain));
    // The stored selector bytes are a method name that invokeMethod can call directly.
    QVERIFY(QMetaObject::invokeMethod(&timer, NSDictionaryQS::selectorForKey(d, "operation").constData()));
    QVERIFY(timer.isActive());
    // Still a property list: the names write out.
    QCOMPARE(QSJson::qsJsonString(d), QString(R"({"class":"QTimer","operation":"start"})"));

    // Nil removes the key.
    NSMutableDictionaryQS::setClass(d, nullptr, "class");
    NSMutableDictionaryQS::setSelector(d, QByteArray(), "operation");
    QVERIFY(d.isEmpty());
    NSMutableDictionaryQS::setSelector(d, "start", "operation");
    // An empty selector removes the key just as a null one does.
    NSMutableDictionaryQS::setSelector(d, "", "operation");
    QVERIFY(d.isEmpty());
}

QTEST_GUILESS_MAIN(TestNSMutableDictionaryQS)
#include "tst_NSMutableDictionaryQS.moc"

#include "foundation/QSJson.h"
#include "platform/PlistEqual.h"
#include "support/LogCapture.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <optional>

class TestQSJson : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void compactWrite();
    void prettyWrite();
    void readsValues_data();
    void readsValues();
    void integersRoundTrip_data();
    void integersRoundTrip();
    void badJsonLogsAndGivesNil_data();
    void badJsonLogsAndGivesNil();
    void unwritableValuesLogAndGiveNil_data();
    void unwritableValuesLogAndGiveNil();
    void proxyWriterIsMissing();
    void mutableReadGivesNestedContainers();
    void typeChecks();

private:
    std::optional<LogCapture> log_;
};

void TestQSJson::init()
{
    log_.emplace();
}

void TestQSJson::cleanup()
{
    log_.reset();
}

void TestQSJson::compactWrite()
{
    const QVariantMap value{{"name", "Film"}, {"size", 1234}, {"ratio", 1.5}, {"ok", true}};
    const QByteArray data = QSJson::qsJsonData(value);
    QCOMPARE(data, QByteArray(R"({"name":"Film","ok":true,"ratio":1.5,"size":1234})"));
    QCOMPARE(QSJson::qsJsonString(value), QString::fromUtf8(data));
    QVERIFY(log_->errors().isEmpty());
}

void TestQSJson::prettyWrite()
{
    const QByteArray data = QSJson::qsJsonData(QVariantMap{{"a", QVariantList{1, 2}}}, true);
    QVERIFY(data.contains('\n'));
    QVERIFY(plistEqual(QSJson::qsJsonObject(data), QVariantMap{{"a", QVariantList{1, 2}}}));
}

void TestQSJson::readsValues_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("object") << QByteArray(R"({"a":"x","b":[true,false]})")
                            << QVariant(QVariantMap{{"a", "x"}, {"b", QVariantList{true, false}}});
    QTest::newRow("null is nil") << QByteArray("[null]") << QVariant(QVariantList{QVariant()});
    QTest::newRow("escapes") << QByteArray(R"(["a\"b\\c\/d\n\t\u00e9\ud83c\udfac"])")
                             << QVariant(QVariantList{QString::fromUtf8("a\"b\\c/d\n\t\xc3\xa9\xf0\x9f\x8e\xac")});
    QTest::newRow("utf-8 text") << QByteArray("[\"\xc3\xa9t\xc3\xa9\"]")
                                << QVariant(QVariantList{QString::fromUtf8("\xc3\xa9t\xc3\xa9")});
    QTest::newRow("whitespace") << QByteArray(" \n{ \"a\" : [ ] , \"b\" : { } }\r\n")
                                << QVariant(QVariantMap{{"a", QVariantList{}}, {"b", QVariantMap{}}});
    QTest::newRow("duplicate key: last wins") << QByteArray(R"({"a":1,"a":2})") << QVariant(QVariantMap{{"a", 2}});
}

void TestQSJson::readsValues()
{
    QFETCH(QByteArray, json);
    QFETCH(QVariant, expected);
    const QVariant value = QSJson::qsJsonObject(json);
    QVERIFY2(plistEqual(value, expected), qPrintable(qsDescription(value)));
    QVERIFY(log_->errors().isEmpty());
}

void TestQSJson::integersRoundTrip_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");

    const auto i64 = QMetaType::LongLong;
    const auto dbl = QMetaType::Double;
    QTest::newRow("small") << QByteArray("[5]") << int(i64) << QVariant(qint64(5));
    QTest::newRow("negative") << QByteArray("[-42]") << int(i64) << QVariant(qint64(-42));
    QTest::newRow("2^53 + 1") << QByteArray("[9007199254740993]") << int(i64) << QVariant(qint64(9007199254740993LL));
    QTest::newRow("int64 max") << QByteArray("[9223372036854775807]") << int(i64)
                               << QVariant(std::numeric_limits<qint64>::max());
    QTest::newRow("int64 min") << QByteArray("[-9223372036854775808]") << int(i64)
                               << QVariant(std::numeric_limits<qint64>::min());
    QTest::newRow("whole with fraction stays double") << QByteArray("[1.0]") << int(dbl) << QVariant(1.0);
    QTest::newRow("exponent stays double") << QByteArray("[1e3]") << int(dbl) << QVariant(1000.0);
    QTest::newRow("fraction") << QByteArray("[0.25]") << int(dbl) << QVariant(0.25);
    QTest::newRow("beyond 64 bits is double") << QByteArray("[18446744073709551616]") << int(dbl)
                                              << QVariant(18446744073709551616.0);
}

void TestQSJson::integersRoundTrip()
{
    QFETCH(QByteArray, json);
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    const QVariantList list = QSJson::qsJsonObject(json).toList();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).typeId(), type);
    if (type == QMetaType::LongLong) {
        QCOMPARE(list.at(0).toLongLong(), expected.toLongLong());
        // And written back exactly as read.
        QCOMPARE(QSJson::qsJsonData(list), json);
    } else {
        QCOMPARE(list.at(0).toDouble(), expected.toDouble());
    }
}

void TestQSJson::badJsonLogsAndGivesNil_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("unterminated object") << QByteArray("{\"a\":1");
    QTest::newRow("trailing comma") << QByteArray("[1,]");
    QTest::newRow("garbage after") << QByteArray("{} x");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("top-level number") << QByteArray("5");
    QTest::newRow("single quotes") << QByteArray("{'a':1}");
    QTest::newRow("leading zero") << QByteArray("[01]");
    QTest::newRow("lone surrogate") << QByteArray(R"(["\ud800"])");
    QTest::newRow("bad escape") << QByteArray(R"(["\x"])");
    QTest::newRow("control character") << QByteArray("[\"a\nb\"]");
    QTest::newRow("invalid utf-8") << QByteArray("[\"\xff\"]");
    QTest::newRow("truncated utf-8 at end") << QByteArray("[\"a\"]\xc3");
    QTest::newRow("number out of range") << QByteArray("[1e400]");
    QTest::newRow("too deep") << QByteArray(600, '[') + QByteArray(600, ']');
}

void TestQSJson::badJsonLogsAndGivesNil()
{
    QFETCH(QByteArray, json);
    QVERIFY(!QSJson::qsJsonObject(json).isValid());
    const QStringList errors = log_->errors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.at(0).startsWith("error generating json object: "), qPrintable(errors.at(0)));
}

void TestQSJson::unwritableValuesLogAndGiveNil_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("top-level string") << QVariant("text");
    QTest::newRow("nil") << QVariant();
    QTest::newRow("data inside") << QVariant(QVariantMap{{"d", QByteArray("x")}});
    QTest::newRow("date inside") << QVariant(QVariantList{QDateTime::currentDateTimeUtc()});
    QTest::newRow("NaN inside") << QVariant(QVariantList{std::nan("")});
    QTest::newRow("infinity deep inside") << QVariant(
        QVariantMap{{"a", QVariantList{QVariantMap{{"b", std::numeric_limits<double>::infinity()}}}}});
}

void TestQSJson::unwritableValuesLogAndGiveNil()
{
    QFETCH(QVariant, value);
    QVERIFY(QSJson::qsJsonData(value).isNull());
    QVERIFY(QSJson::qsJsonString(value).isNull());
    const QStringList errors = log_->errors();
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors.at(0).startsWith("error generating NSJSONSerialization data: "), qPrintable(errors.at(0)));
}

void TestQSJson::proxyWriterIsMissing()
{
    QVERIFY(QSJson::qsJsonData(QVariantMap{{"a", 1}}, false, true).isNull());
    QCOMPARE(log_->errors().size(), 1);
}

void TestQSJson::mutableReadGivesNestedContainers()
{
    const QVariant value = QSJson::qsMutableJsonObject(QStringLiteral(R"({"list":[1,"two"]})"));
    QCOMPARE(value.typeId(), QMetaType::QVariantMap);
    const QVariant list = value.toMap().value("list");
    QCOMPARE(list.typeId(), QMetaType::QVariantList);
    QVERIFY(plistEqual(list, QVariantList{1, "two"}));
    QVERIFY(plistEqual(QSJson::qsJsonObjectMutable(QByteArray("[true]"), true), QVariantList{true}));
}

void TestQSJson::typeChecks()
{
    const QVariant map = QVariantMap{{"a", 1}};
    const QVariant list = QVariantList{1};
    QCOMPARE(QSJson::dictionaryOrNull(map), map);
    QCOMPARE(QSJson::mutableDictionaryOrNull(map), map);
    QVERIFY(!QSJson::dictionaryOrNull(list).isValid());
    QCOMPARE(QSJson::arrayOrNull(list), list);
    QCOMPARE(QSJson::mutableArrayOrNull(list), list);
    QVERIFY(!QSJson::arrayOrNull(map).isValid());
    QVERIFY(!QSJson::arrayOrNull(QVariant("x")).isValid());
    QVERIFY(!QSJson::dictionaryOrNull(QVariant()).isValid());
}

QTEST_GUILESS_MAIN(TestQSJson)
#include "tst_QSJson.moc"

/*
 * Tests qsFormatList and qsFormat, a printf-style formatter over QVariant arguments, and
 * plistEqual, a comparison of variants. Each table row is checked in formats() or plistEquality().
 * The equality test checks both argument orders.
 */
#include "platform/PlistEqual.h"
#include "platform/QsFormat.h"

#include <QTest>

class TestQsFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formats_data();
    void formats();
    void missingArgumentIsNull();
    void plistEquality_data();
    void plistEquality();
};

void TestQsFormat::formats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("expected");

    // %@ prints a variant's text; true prints as 1.
    QTest::newRow("object") << "fromCloud: %@, %@" << QVariantList{"QSShowRecents", true} << "fromCloud: QSShowRecents, 1";
    // The length modifiers l, ll and lu are accepted. The extra dashes in the result come from the
    // format's separators placed before the negative values.
    QTest::newRow("ints") << "%d-%ld-%lu-%lld-%llu" << QVariantList{1, -2, 3u, qint64(-4), quint64(5)} << "1--2-3--4-5";
    QTest::newRow("zero padded") << "%@%02ld:%02ld" << QVariantList{"-", 1, 15} << "-01:15";
    // Plain %f prints six decimals; %.1f of 2.25 gives 2.2.
    QTest::newRow("float") << "%f / %.1f" << QVariantList{1.5, 2.25} << "1.500000 / 2.2";
    QTest::newRow("character") << "%d - %C" << QVariantList{0, QChar(u'x')} << "0 - x";
    QTest::newRow("percent") << "100%% %@" << QVariantList{"done"} << "100% done";
    // A null variant prints as "(null)", and a list prints in parentheses with its items separated
    // by commas.
    QTest::newRow("nil object") << "[%@]" << QVariantList{QVariant()} << "[(null)]";
    QTest::newRow("list") << "%@" << QVariantList{QVariant(QVariantList{"a", 2})} << "(a, 2)";
    QTest::newRow("hex") << "%x %X" << QVariantList{255, 255} << "ff FF";
    QTest::newRow("left aligned") << "[%-4d]" << QVariantList{7} << "[7   ]";
    // With zero padding the sign comes first: -42 at width 5 is "-0042".
    QTest::newRow("negative zero padded") << "%05d" << QVariantList{-42} << "-0042";
}

void TestQsFormat::formats()
{
    QFETCH(QString, format);
    QFETCH(QVariantList, args);
    QFETCH(QString, expected);
    QCOMPARE(qsFormatList(format, args), expected);
}

void TestQsFormat::missingArgumentIsNull()
{
    // A %@ with no argument left prints "(null)".
    QCOMPARE(qsFormat(QStringLiteral("a %@ b %@"), QStringLiteral("x")), QStringLiteral("a x b (null)"));
    QCOMPARE(qsFormat(QStringLiteral("%@ %d"), "text", 12), QStringLiteral("text 12"));
}

void TestQsFormat::plistEquality_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("equal");

    // Numbers compare by value across int, double and bool, while a string never equals a number.
    QTest::newRow("string vs number") << QVariant("5") << QVariant(5) << false;
    QTest::newRow("int vs double") << QVariant(1) << QVariant(1.0) << true;
    QTest::newRow("bool vs int") << QVariant(true) << QVariant(1) << true;
    QTest::newRow("nil vs nil") << QVariant() << QVariant() << true;
    // A null variant and a null QString are not equal, nor are bytes and a string with the same
    // text.
    QTest::newRow("nil vs empty string") << QVariant() << QVariant(QString()) << false;
    QTest::newRow("lists") << QVariant(QVariantList{"a", 1}) << QVariant(QVariantList{"a", 1.0}) << true;
    QTest::newRow("lists differ") << QVariant(QVariantList{"a", "1"}) << QVariant(QVariantList{"a", 1}) << false;
    QTest::newRow("maps") << QVariant(QVariantMap{{"k", 2}}) << QVariant(QVariantMap{{"k", 2}}) << true;
    QTest::newRow("maps differ") << QVariant(QVariantMap{{"k", 2}}) << QVariant(QVariantMap{{"j", 2}}) << false;
    QTest::newRow("data vs string") << QVariant(QByteArray("a")) << QVariant(QString("a")) << false;
}

void TestQsFormat::plistEquality()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(bool, equal);
    QCOMPARE(plistEqual(a, b), equal);
    // Checked in both orders, so the comparison must be symmetric.
    QCOMPARE(plistEqual(b, a), equal);
}

QTEST_GUILESS_MAIN(TestQsFormat)
#include "tst_QsFormat.moc"

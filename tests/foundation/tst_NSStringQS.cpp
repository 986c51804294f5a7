#include "foundation/NSStringQS.h"
#include "platform/Paths.h"
#include "platform/QsFormat.h"
#include "support/TempDataRoot.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <limits>

using namespace NSStringQS;

namespace {
// logStringComponents writes to Qt's message handler (the console); the test takes its place meanwhile.
QStringList captured;
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured.append(message);
}

constexpr int Plain = 0;
constexpr int Caseless = int(SearchOption::CaseInsensitive);
constexpr int Pattern = int(SearchOption::RegularExpression);
const qsizetype NotFound = TextRange::NotFound;
} // namespace

class TestNSStringQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void timeStrings_data();
    void timeStrings();
    void randomStrings();
    void uuid();
    void userDirectories();
    void dateTimeText();
    void escapesForUrl_data();
    void escapesForUrl();
    void removesParameters();
    void queryParsing_data();
    void queryParsing();
    void appendsPathComponent_data();
    void appendsPathComponent();
    void slashEscapes_data();
    void slashEscapes();
    void entities();
    void substrings_data();
    void substrings();
    void hexValues_data();
    void hexValues();
    void prefixAndSuffix();
    void unicodeEquality();
    void protectedSplit_data();
    void protectedSplit();
    void integers_data();
    void integers();
    void ranges_data();
    void ranges();
    void magicQuotes_data();
    void magicQuotes();
    void regularExpressionSearch();
    void stringValues_data();
    void stringValues();
    void logsComponents();
};

void TestNSStringQS::timeStrings_data()
{
    QTest::addColumn<qint64>("secs");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("letters");
    QTest::newRow("0") << qint64(0) << "00:00" << "00m 00s";
    QTest::newRow("59") << qint64(59) << "00:59" << "00m 59s";
    QTest::newRow("3599") << qint64(3599) << "59:59" << "59m 59s";
    QTest::newRow("3600") << qint64(3600) << "1:00:00" << "1h 00m 00s";
    QTest::newRow("36125") << qint64(36125) << "10:02:05" << "10h 02m 05s";
    QTest::newRow("-75") << qint64(-75) << "-01:15" << "00m -75s";
    QTest::newRow("-3600") << qint64(-3600) << "-1:00:00" << "00m -3600s";
    QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "-2562047788015215:30:08"
                                   << "00m -9223372036854775808s";
}

void TestNSStringQS::timeStrings()
{
    QFETCH(qint64, secs);
    QFETCH(QString, plain);
    QFETCH(QString, letters);
    QCOMPARE(timeStringFromSecs(secs), plain);
    QCOMPARE(timeStringFromSecsWithLetters(secs), letters);
}

void TestNSStringQS::randomStrings()
{
    QCOMPARE(randomString(0), QString(""));
    QCOMPARE(randomString(-3), QString(""));
    const QString s = randomString(8);
    QVERIFY(QRegularExpression("^[0-9a-z]{8}$").match(s).hasMatch());
    // Every character of the alphabet turns up, and two draws differ.
    const QString many = randomString(4000);
    for (QChar c : QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz"))
        QVERIFY2(many.contains(c), qPrintable(QString(c)));
    QVERIFY(randomString(16) != randomString(16));
}

void TestNSStringQS::uuid()
{
    const QString a = makeUUID();
    QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(a).hasMatch());
    QVERIFY(a != makeUUID());
}

void TestNSStringQS::userDirectories()
{
    TempDataRoot root;
    QCOMPARE(userDirectoryOfType(SearchPathDirectory::Document), Paths::documentsDir());
    QCOMPARE(userDirectoryOfType(SearchPathDirectory::Caches), Paths::cachesDir());
    QCOMPARE(userDirectoryOfType(SearchPathDirectory::ApplicationSupport), Paths::appSupportDir());
    QCOMPARE(userDirectoryOfType(SearchPathDirectory::Library), root.path() + "/Library");
    QVERIFY(userDirectoryOfType(SearchPathDirectory::Document).startsWith(root.path()));
    QVERIFY(userDirectoryOfType(SearchPathDirectory::Document, SearchPathDomain::System).isNull());
}

void TestNSStringQS::dateTimeText()
{
    const qint64 secs = 1400000000; // 2014-05-13 16:53:20 UTC
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toLocalTime();
    const QLocale locale;
    QCOMPARE(dateTimeFromSecsSince1970(secs, QLocale::ShortFormat, QLocale::LongFormat),
             locale.toString(local.date(), QLocale::ShortFormat) + " "
                 + locale.toString(local.time(), QLocale::LongFormat));
}

void TestNSStringQS::escapesForUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("reserved") << ";/?:@&=+$," << "%3B%2F%3F%3A%40%26%3D%2B%24%2C";
    QTest::newRow("space") << "a b" << "a%20b";
    QTest::newRow("hash and percent") << "50% #1" << "50%25%20%231";
    QTest::newRow("unreserved stay") << "Az09-._~" << "Az09-._~";
    QTest::newRow("utf-8") << QString::fromUtf8("\xc3\xa9") << "%C3%A9";
    QTest::newRow("path") << "/Movies/a&b=c?.mkv" << "%2FMovies%2Fa%26b%3Dc%3F.mkv";
}

void TestNSStringQS::escapesForUrl()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(fullyEscapedStringForUrl(text), escaped);
    QCOMPARE(QUrl::fromPercentEncoding(escaped.toLatin1()), text);
}

void TestNSStringQS::removesParameters()
{
    QCOMPARE(pathByRemovingParameters("a/b?x=1?y"), QString("a/b"));
    QCOMPARE(pathByRemovingParameters("a/b"), QString("a/b"));
}

void TestNSStringQS::queryParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lowerKey");
    QTest::addColumn<bool>("lowerValue");
    QTest::addColumn<QVariant>("expected"); // nil or a map

    QTest::newRow("lower both") << "reelcastdebug://x?x=1&Y=Two%20Words?z" << true << true
                                << QVariant(QVariantMap{{"x", "1"}, {"y", "two words"}, {"z", ""}});
    QTest::newRow("keep case") << "x?Y=Two%20Words" << false << false << QVariant(QVariantMap{{"Y", "Two Words"}});
    QTest::newRow("lower value before unescaping") << "x?a=%C3%89" << false << true
                                                   << QVariant(QVariantMap{{"a", QString::fromUtf8("\xc3\x89")}});
    QTest::newRow("key never unescaped") << "x?a%20b=1" << false << false << QVariant(QVariantMap{{"a%20b", "1"}});
    QTest::newRow("value holding = skipped") << "x?a=b=c&d=e" << false << false << QVariant(QVariantMap{{"d", "e"}});
    QTest::newRow("later key replaces") << "x?a=1&a=2" << false << false << QVariant(QVariantMap{{"a", "2"}});
    QTest::newRow("no question mark") << "x&a=1" << true << true << QVariant();
}

void TestNSStringQS::queryParsing()
{
    QFETCH(QString, text);
    QFETCH(bool, lowerKey);
    QFETCH(bool, lowerValue);
    QFETCH(QVariant, expected);
    const std::optional<QVariantMap> result = attributesFromMessage(text, lowerKey, lowerValue);
    QCOMPARE(result.has_value(), expected.isValid());
    if (result)
        QCOMPARE(*result, expected.toMap());
}

void TestNSStringQS::appendsPathComponent_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "http://127.0.0.1:8080/stream" << "seg1.ts" << "http://127.0.0.1:8080/stream/seg1.ts";
    QTest::newRow("trailing slash") << "http://h/a/" << "b" << "http://h/a/b";
    QTest::newRow("host only") << "http://h" << "b" << "http://h/b";
    QTest::newRow("component with slash") << "http://h/a" << "/b" << "http://h/a/b";
    QTest::newRow("no scheme separator") << "h/a" << "b" << QString();
    QTest::newRow("two separators") << "http://h/x:/y" << "b" << QString();
}

void TestNSStringQS::appendsPathComponent()
{
    QFETCH(QString, base);
    QFETCH(QString, component);
    QFETCH(QString, expected);
    const QString result = urlStringByAppendingPathComponent(base, component);
    QCOMPARE(result, expected);
    QCOMPARE(result.isNull(), expected.isNull());
}

void TestNSStringQS::slashEscapes_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("all four") << "a\\b\"c\nd\te" << "a\\\\b\\\"c\\nd\\te";
    QTest::newRow("backslash before n") << "C:\\new" << "C:\\\\new";
    QTest::newRow("backslash before quote") << "\\\"" << "\\\\\\\"";
    QTest::newRow("nothing to do") << "plain" << "plain";
}

void TestNSStringQS::slashEscapes()
{
    QFETCH(QString, plain);
    QFETCH(QString, escaped);
    QCOMPARE(stringByAddingSlashEscapes(plain), escaped);
    QCOMPARE(stringByRemovingSlashEscapes(escaped), plain);
}

void TestNSStringQS::entities()
{
    QCOMPARE(stringByReplacingBadCharactersWithEntities("<a & b>"), QString("&lt;a &amp; b&gt;"));
    QCOMPARE(stringByReplacingBadCharactersWithEntities("&lt;"), QString("&amp;lt;"));
}

void TestNSStringQS::substrings_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<bool>("found");
    QTest::newRow("found") << "Movie" << false << true;
    QTest::newRow("case differs") << "movie" << false << false;
    QTest::newRow("case ignored") << "movie" << true << true;
    QTest::newRow("nil counts as found") << QString() << false << true;
    QTest::newRow("empty is not found") << "" << false << false;
}

void TestNSStringQS::substrings()
{
    QFETCH(QString, sub);
    QFETCH(bool, caseInsensitive);
    QFETCH(bool, found);
    QCOMPARE(hasSubstring("My Movie.mkv", sub, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive), found);
}

void TestNSStringQS::hexValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("value");
    QTest::newRow("plain") << "ff" << quint64(255);
    QTest::newRow("prefix and spaces") << "  0x1A2b rest" << quint64(0x1a2b);
    QTest::newRow("none") << "zz" << quint64(0);
    QTest::newRow("zero then x") << "0xg" << quint64(0);
    QTest::newRow("empty") << "" << quint64(0);
    QTest::newRow("saturates") << "fffffffffffffffff" << std::numeric_limits<quint64>::max();
}

void TestNSStringQS::hexValues()
{
    QFETCH(QString, text);
    QFETCH(quint64, value);
    QCOMPARE(hexValue(text), value);
}

void TestNSStringQS::prefixAndSuffix()
{
    QCOMPARE(stringByRemovingPrefix("file.mp4", "file"), QString(".mp4"));
    QCOMPARE(stringByRemovingPrefix("file.mp4", "x"), QString("file.mp4"));
    QCOMPARE(stringByRemovingSuffix("file.mp4", ".mp4"), QString("file"));
    QCOMPARE(stringByRemovingSuffix("file.mp4", ".mkv"), QString("file.mp4"));
    QCOMPARE(stringByWrappingWithString("x", "\""), QString("\"x\""));
}

void TestNSStringQS::unicodeEquality()
{
    const QString composed = QString::fromUtf8("caf\xc3\xa9");
    const QString decomposed = QString::fromUtf8("cafe\xcc\x81");
    QVERIFY(composed != decomposed);
    QVERIFY(isEqualToStringIgnoringUnicodeIssues(composed, decomposed));
    QVERIFY(!isEqualToStringIgnoringUnicodeIssues(composed, "cafe"));
}

void TestNSStringQS::protectedSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("protected comma") << "a,\"b,c\",d" << QStringList{"a", "\"b,c\"", "d"};
    QTest::newRow("none protected") << "a,b" << QStringList{"a", "b"};
    QTest::newRow("unclosed protector runs to end") << "a,\"b,c" << QStringList{"a", "\"b,c"};
    QTest::newRow("empty pieces") << ",a," << QStringList{"", "a", ""};
    QTest::newRow("empty text") << "" << QStringList{""};
    QTest::newRow("marker text is just text") << "###PrOtEcTedSePaRaToR###,x"
                                              << QStringList{"###PrOtEcTedSePaRaToR###", "x"};
}

void TestNSStringQS::protectedSplit()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QCOMPARE(componentsSeparatedByString(text, ",", "\""), pieces);
}

void TestNSStringQS::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("integer");
    QTest::newRow("5") << "5" << true;
    QTest::newRow("-12") << "-12" << true;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("007") << "007" << false;
    QTest::newRow("leading space") << " 5" << false;
    QTest::newRow("plus") << "+5" << false;
    QTest::newRow("minus zero") << "-0" << false;
    QTest::newRow("fraction") << "1.5" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("too big") << "99999999999999999999" << false;
}

void TestNSStringQS::integers()
{
    QFETCH(QString, text);
    QFETCH(bool, integer);
    QCOMPARE(isInteger(text), integer);
}

void TestNSStringQS::ranges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("string"); // null for nil
    QTest::addColumn<int>("options");
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<qsizetype>("foundAt");
    QTest::addColumn<qsizetype>("foundLength");
    QTest::newRow("found") << "hello world" << "world" << Plain << qsizetype(0) << qsizetype(11) << qsizetype(6) << qsizetype(5);
    QTest::newRow("first of two") << "abab" << "b" << Plain << qsizetype(0) << qsizetype(4) << qsizetype(1) << qsizetype(1);
    QTest::newRow("not found") << "abc" << "x" << Plain << qsizetype(0) << qsizetype(3) << NotFound << qsizetype(0);
    QTest::newRow("nil: empty range at the start") << "abc" << QString() << Plain << qsizetype(2) << qsizetype(1)
                                                   << qsizetype(2) << qsizetype(0);
    QTest::newRow("empty finds nothing") << "abc" << "" << Plain << qsizetype(0) << qsizetype(3) << NotFound << qsizetype(0);
    QTest::newRow("before the range") << "abcabc" << "a" << Plain << qsizetype(1) << qsizetype(2) << NotFound << qsizetype(0);
    QTest::newRow("within the range") << "abcabc" << "a" << Plain << qsizetype(1) << qsizetype(5) << qsizetype(3) << qsizetype(1);
    QTest::newRow("across the range's end") << "abcabc" << "ca" << Plain << qsizetype(0) << qsizetype(3) << NotFound << qsizetype(0);
    QTest::newRow("range cut to the text") << "abc" << "c" << Plain << qsizetype(1) << qsizetype(100) << qsizetype(2) << qsizetype(1);
    QTest::newRow("range past the text") << "abc" << "a" << Plain << qsizetype(10) << qsizetype(2) << NotFound << qsizetype(0);
    QTest::newRow("case counts") << "Hello" << "hello" << Plain << qsizetype(0) << qsizetype(5) << NotFound << qsizetype(0);
    QTest::newRow("case ignored") << "Hello" << "hELLO" << Caseless << qsizetype(0) << qsizetype(5) << qsizetype(0) << qsizetype(5);
    QTest::newRow("dot is a dot") << "abc.d" << "." << Plain << qsizetype(0) << qsizetype(5) << qsizetype(3) << qsizetype(1);
    QTest::newRow("pattern") << "a1b22c" << "\\d+" << Pattern << qsizetype(0) << qsizetype(6) << qsizetype(1) << qsizetype(1);
    QTest::newRow("pattern in range") << "a1b22c" << "\\d+" << Pattern << qsizetype(2) << qsizetype(4) << qsizetype(3) << qsizetype(2);
    QTest::newRow("pattern, case ignored") << "ABC" << "b+" << (Pattern | Caseless) << qsizetype(0) << qsizetype(3)
                                           << qsizetype(1) << qsizetype(1);
    QTest::newRow("bad pattern") << "a(b" << "(" << Pattern << qsizetype(0) << qsizetype(3) << NotFound << qsizetype(0);
}

void TestNSStringQS::ranges()
{
    QFETCH(QString, text);
    QFETCH(QString, string);
    QFETCH(int, options);
    QFETCH(qsizetype, from);
    QFETCH(qsizetype, length);
    QFETCH(qsizetype, foundAt);
    QFETCH(qsizetype, foundLength);
    const TextRange found = rangeOfStringAllowingNil(text, string, SearchOptions::fromInt(options), {from, length});
    QCOMPARE(found.location, foundAt);
    QCOMPARE(found.length, foundLength);
    // Only a search for a double quote is told apart.
    QCOMPARE(rangeOfStringAllowingNilMagicQuotes(text, string, SearchOptions::fromInt(options), {from, length}), found);
}

void TestNSStringQS::magicQuotes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("string");
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<qsizetype>("foundAt");
    QTest::newRow("double quote first") << "say \"hi\" it's" << "\"" << qsizetype(0) << qsizetype(4);
    QTest::newRow("single quote first") << "it's \"x\"" << "\"" << qsizetype(0) << qsizetype(2);
    QTest::newRow("only a single quote") << "it's" << "\"" << qsizetype(0) << qsizetype(2);
    QTest::newRow("only a double quote") << "a\"b" << "\"" << qsizetype(0) << qsizetype(1);
    QTest::newRow("neither") << "abc" << "\"" << qsizetype(0) << NotFound;
    QTest::newRow("within the range") << "'a\"b" << "\"" << qsizetype(1) << qsizetype(2);
    QTest::newRow("a single quote finds no double") << "a\"b'" << "'" << qsizetype(0) << qsizetype(3);
}

void TestNSStringQS::magicQuotes()
{
    QFETCH(QString, text);
    QFETCH(QString, string);
    QFETCH(qsizetype, from);
    QFETCH(qsizetype, foundAt);
    const TextRange found = rangeOfStringAllowingNilMagicQuotes(text, string, {}, {from, text.size() - from});
    QCOMPARE(found.location, foundAt);
    QCOMPARE(found.length, foundAt == NotFound ? 0 : 1);
}

void TestNSStringQS::regularExpressionSearch()
{
    QVERIFY(supportsNSRegularExpressionSearch());
}

void TestNSStringQS::stringValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text"); // null for none
    QTest::newRow("string") << QVariant("Film") << "Film";
    QTest::newRow("empty string") << QVariant("") << "";
    QTest::newRow("integer") << QVariant(qint64(42)) << "42";
    QTest::newRow("negative") << QVariant(-7) << "-7";
    QTest::newRow("fraction") << QVariant(0.1) << "0.1";
    QTest::newRow("bool") << QVariant(true) << "1";
    QTest::newRow("nil") << QVariant() << QString();
    QTest::newRow("list") << QVariant(QVariantList{1}) << QString();
    QTest::newRow("data") << QVariant(QByteArray("x")) << QString();
}

void TestNSStringQS::stringValues()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    const QString result = stringValue(value);
    QCOMPARE(result, text);
    QCOMPARE(result.isNull(), text.isNull());
    if (!text.isNull())
        QCOMPARE(qsFormat("%@", value), result);
}

void TestNSStringQS::logsComponents()
{
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    logStringComponents(QStringLiteral("a\u00e9 "));
    qInstallMessageHandler(previous);
    QCOMPARE(captured, (QStringList{"string length 3", "0 - a", QStringLiteral("1 - \u00e9"), "2 -  "}));
}

QTEST_GUILESS_MAIN(TestNSStringQS)
#include "tst_NSStringQS.moc"

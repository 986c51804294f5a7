/*
 * Checks the ready-made HTTP responses end to end: xmlCategory turning variants into XML text,
 * HTTPDataHeaderResponse building bodies from dictionaries, strings and raw bytes, header merging,
 * and HTTPResponse::requestedRange resolving a Range header against a body size. The data-driven
 * slots pair a _data table, which declares columns and adds named rows, with a test slot that
 * pulls each row's values through QFETCH and compares one call's result.
 */
#include "foundation/QSJson.h"
#include "library/server/HTTPDataHeaderResponse.h"
#include "library/server/xmlCategory.h"

#include <QtTest>

// The ready-made responses: text, XML and JSON bodies, extra headers, byte-range resolution.
class tst_HTTPDataHeaderResponse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a variant, the element name to wrap it in and the exact text expected. A
    // QVariantMap iterates its keys in sorted order, so children appear alphabetically whatever
    // order the row lists them in.
    void xml_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one string") << QVariant(QVariantMap{{"name", "Movie"}}) << "info"
                                    << "<info>\n<name>Movie</name>\n</info>";
        // A plain string stays on one line inside its element, with the five characters <, >, &, "
        // and ' each replaced by an entity.
        QTest::newRow("text escaped") << QVariant(QString("a<b>&\"c'")) << "t" << "<t>a&lt;b&gt;&amp;&quot;c&apos;</t>";
        // Booleans come out as numbers (true gives 1), and the double 1.5 keeps its short form.
        QTest::newRow("numbers") << QVariant(QVariantMap{{"a", qint64(42)}, {"b", 1.5}, {"c", true}}) << "n"
                                 << "<n>\n<a>42</a>\n<b>1.5</b>\n<c>1</c>\n</n>";
        // A list writes one element per item, named after the given name, each followed by "\n",
        // with no wrapper; so an empty list yields the empty string.
        QTest::newRow("array: no enclosing element") << QVariant(QVariantList{"x", qint64(2)}) << "item"
                                                     << "<item>x</item>\n<item>2</item>\n";
        QTest::newRow("empty array") << QVariant(QVariantList{}) << "item" << "";
        // The nested list contributes "<list>a</list>\n" and the map then adds its own newline
        // after each child, which gives the blank line; the sub-map is wrapped like the outer one.
        QTest::newRow("nested") << QVariant(QVariantMap{{"list", QVariantList{"a"}}, {"sub", QVariantMap{{"k", "v"}}}})
                                << "root" << "<root>\n<list>a</list>\n\n<sub>\n<k>v</k>\n</sub>\n</root>";
        // A QByteArray value produces no element at all, only the newline the enclosing map adds
        // after each child.
        QTest::newRow("other kinds write only the newline")
            << QVariant(QVariantMap{{"data", QByteArray("x")}, {"s", "y"}}) << "r" << "<r>\n\n<s>y</s>\n</r>";
        // Keys are turned into valid names: the space and < become _, and "1x" gains a leading _
        // because a name cannot start with a digit. "1x" sorts before "a b<c", hence the order.
        QTest::newRow("key made a valid name") << QVariant(QVariantMap{{"a b<c", "v"}, {"1x", "w"}}) << "r"
                                               << "<r>\n<_1x>w</_1x>\n<a_b_c>v</a_b_c>\n</r>";
    }
    void xml()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(xmlCategory::xmlRepresentationIn(value, name), expected);
    }

    // The format string selects XML or JSON; the name only wraps the XML form.
    void dictionaryResponses()
    {
        const QVariantMap dictionary{{"name", "A & B"}, {"count", qint64(3)}};
        const auto xml = HTTPDataHeaderResponse::responseFromDictionary(dictionary, "xml", "info", false);
        // Keys come out sorted (count before name) and the & in the value is escaped.
        QCOMPARE(QString::fromUtf8(xml->data()), QStringLiteral("<info>\n<count>3</count>\n<name>A &amp; B</name>\n</info>"));
        for (bool pretty : {false, true}) {
            const auto json = HTTPDataHeaderResponse::responseFromDictionary(dictionary, "json", "info", pretty);
            // The JSON body must parse back to the same map, including the qint64 count, whether
            // or not it is pretty-printed.
            QCOMPARE(QSJson::qsJsonObject(json->data()).toMap(), dictionary);
            // Only pretty output contains newlines, which makes this a check that the flag is
            // honoured.
            QCOMPARE(json->data().contains('\n'), pretty);
            QCOMPARE(json->qsHeaders().value("Content-Type"), QStringLiteral("application/json"));
        }
    }

    // Strings are sent as UTF-8, so the ë becomes two bytes.
    void textAndHeaders()
    {
        auto response = HTTPDataHeaderResponse::responseFromString(QStringLiteral("tëst"));
        QCOMPARE(response->data(), QStringLiteral("tëst").toUtf8());
        response->qsAddHeaders({{"X-One", "1"}, {"X-Two", "2"}});
        // Adding headers merges rather than replaces: X-One takes the later value while X-Two
        // stays.
        response->qsAddHeaders({{"X-One", "one"}});
        QCOMPARE(response->qsHeaders().value("X-One"), QStringLiteral("one"));
        QCOMPARE(response->qsHeaders().value("X-Two"), QStringLiteral("2"));
        // Raw data passes through byte for byte, and a data response carries no headers at all.
        QCOMPARE(HTTPDataHeaderResponse::responseFromData("\x01\x02")->data(), QByteArray("\x01\x02"));
        QVERIFY(HTTPDataHeaderResponse::responseFromData("x")->qsHeaders().isEmpty());
    }

    // "ranged" says whether a range came back at all; first and last are inclusive byte positions.
    void requestedRange_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("ranged");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::newRow("none") << QByteArray() << qint64(100) << false << qint64(0) << qint64(0);
        // Explicit bounds inside the size are kept as given.
        QTest::newRow("0-99") << QByteArray("bytes=0-99") << qint64(1000) << true << qint64(0) << qint64(99);
        // The end is clipped to size - 1: min(5000, 99) = 99.
        QTest::newRow("clipped") << QByteArray("bytes=10-5000") << qint64(100) << true << qint64(10) << qint64(99);
        QTest::newRow("open") << QByteArray("bytes=10-") << qint64(100) << true << qint64(10) << qint64(99);
        // A suffix counts back from the end: 100 - 30 = 70 through 99.
        QTest::newRow("suffix") << QByteArray("bytes=-30") << qint64(100) << true << qint64(70) << qint64(99);
        // A suffix longer than the body starts at 0 instead of going negative.
        QTest::newRow("suffix past start") << QByteArray("bytes=-300") << qint64(100) << true << qint64(0) << qint64(99);
        // A range that cannot be satisfied still comes back, but with first 1 greater than last 0;
        // the empty file and the zero suffix give the same pair.
        QTest::newRow("start at size") << QByteArray("bytes=100-") << qint64(100) << true << qint64(1) << qint64(0);
        QTest::newRow("empty file") << QByteArray("bytes=0-") << qint64(0) << true << qint64(1) << qint64(0);
        QTest::newRow("zero suffix") << QByteArray("bytes=-0") << qint64(100) << true << qint64(1) << qint64(0);
        // These rows yield no range at all: a start after the end, several ranges, a unit other
        // than bytes, an explicit sign, or a number past the qint64 limit.
        QTest::newRow("reversed: ignored") << QByteArray("bytes=50-10") << qint64(100) << false << qint64(0) << qint64(0);
        QTest::newRow("several: ignored") << QByteArray("bytes=0-1,4-5") << qint64(100) << false << qint64(0) << qint64(0);
        QTest::newRow("other unit") << QByteArray("items=0-1") << qint64(100) << false << qint64(0) << qint64(0);
        QTest::newRow("sign") << QByteArray("bytes=+1-2") << qint64(100) << false << qint64(0) << qint64(0);
        QTest::newRow("huge") << QByteArray("bytes=99999999999999999999-") << qint64(100) << false << qint64(0)
                              << qint64(0);
    }
    void requestedRange()
    {
        QFETCH(QByteArray, header);
        QFETCH(qint64, size);
        QFETCH(bool, ranged);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        // requestedRange is static on HTTPResponse and needs only the header bytes and the body
        // size.
        const auto range = HTTPResponse::requestedRange(header, size);
        QCOMPARE(range.has_value(), ranged);
        // Positions are compared only when a range came back; the zeros in the other rows are
        // never checked.
        if (range) {
            QCOMPARE(range->first, first);
            QCOMPARE(range->last, last);
        }
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, so no GUI is needed to run these tests.
QTEST_GUILESS_MAIN(tst_HTTPDataHeaderResponse)
#include "tst_HTTPDataHeaderResponse.moc"

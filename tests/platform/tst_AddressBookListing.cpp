// The address-book reader's answer as the picker reads it: what an answer lists, how odd, empty
// and long names and addresses are cleaned, and what an unreadable answer becomes.
#include "platform/AddressBookListing.h"

#include <QTest>

// Registering the list as a metatype lets it serve as a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(QList<AddressBookPerson>)

class tst_AddressBookListing : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a raw answer with the availability, reason and people that parse() must give.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QList<AddressBookPerson>>("people");
        using P = QList<AddressBookPerson>;
        // This single reason covers every answer that is not a JSON object: plain text, no bytes
        // at all, or an array.
        const QString unreadable = QStringLiteral("the address-book reader's answer could not be read");
        QTest::newRow("one person") << QByteArray(R"({"available":true,"people":[{"name":"Ann","emails":["ann@example.com"]}]})")
                                    << true << QString() << P{{"Ann", {"ann@example.com"}}};
        QTest::newRow("probe: no people") << QByteArray(R"({"available":true})") << true << QString() << P{};
        // The newline in the reason becomes a blank. The people sent with an unavailable answer
        // are dropped.
        QTest::newRow("unavailable with its reason")
            << QByteArray(R"({"available":false,"reason":"no\naddress book","people":[{"name":"x","emails":["x@y.zz"]}]})")
            << false << QStringLiteral("no address book") << P{};
        // When the reason is missing, a fixed default text takes its place.
        QTest::newRow("unavailable without a reason")
            << QByteArray(R"({"available":false})") << false
            << QStringLiteral("the address-book service did not answer") << P{};
        QTest::newRow("not JSON") << QByteArray("Gtk-WARNING **: no display") << false << unreadable << P{};
        QTest::newRow("empty") << QByteArray() << false << unreadable << P{};
        QTest::newRow("a list, not an object") << QByteArray("[]") << false << unreadable << P{};
        // The string "true" is not a boolean, so the answer counts as unavailable. Because it is
        // still an object, it gets the default reason, not the unreadable one.
        QTest::newRow("available as a string")
            << QByteArray(R"({"available":"true","people":[]})") << false
            << QStringLiteral("the address-book service did not answer") << P{};
        QTest::newRow("sorted by what rows read, case aside")
            << QByteArray(R"({"available":true,"people":[{"name":"bob","emails":["b@x.org"]},)"
                          R"({"name":"","emails":["Carl@x.org"]},{"name":"Anna","emails":["a@x.org"]}]})")
            << true << QString() << P{{"Anna", {"a@x.org"}}, {"bob", {"b@x.org"}}, {"", {"Carl@x.org"}}};
        // A person with no emails key, or with only blank addresses, is left out.
        QTest::newRow("people without addresses are left out")
            << QByteArray(R"({"available":true,"people":[{"name":"No Mail"},{"name":"Blank","emails":["", "  "]},)"
                          R"({"name":"Kept","emails":["k@x.org"]}]})")
            << true << QString() << P{{"Kept", {"k@x.org"}}};
        // The entries 7 and "x" are not objects and are skipped. The non-string name becomes
        // empty, and only the string address remains.
        QTest::newRow("values of the wrong type are skipped")
            << QByteArray(R"({"available":true,"people":[7,"x",{"name":5,"emails":[1,null,"n@x.org",{"a":1}]}]})")
            << true << QString() << P{{"", {"n@x.org"}}};
        // Blanks at both ends are trimmed, the run of newline, tab and blank becomes one space,
        // and the NUL is dropped: the result is "Ann O'Neil".
        QTest::newRow("control characters and surplus blanks")
            // Not a raw string: moc reads an apostrophe in one as the start of a character.
            << QByteArray("{\"available\":true,\"people\":[{\"name\":\"  Ann\\n\\t O'Neil\\u0000 \",\"emails\":[\" ann@x.org\\r\\n\"]}]}")
            << true << QString() << P{{"Ann O'Neil", {"ann@x.org"}}};
        // U+202E is removed without leaving a space, so the text on either side joins.
        QTest::newRow("direction overrides are dropped")
            << QByteArray(R"({"available":true,"people":[{"name":"Eve\u202Egro.x@eve","emails":["eve@x.org"]}]})")
            << true << QString() << P{{"Evegro.x@eve", {"eve@x.org"}}};
        QTest::newRow("a lone surrogate becomes a replacement character")
            << QByteArray(R"({"available":true,"people":[{"name":"A\ud800B \ud83d\ude00","emails":["a@x.org"]}]})")
            << true << QString() << P{{QStringLiteral("A\uFFFDB \U0001F600"), {"a@x.org"}}};
        // Addresses are compared ignoring case, and the first spelling is kept. The second
        // person's only address is already listed, so that person is dropped entirely.
        QTest::newRow("an address given twice, and again by another book")
            << QByteArray(R"({"available":true,"people":[{"name":"Ann","emails":["a@x.org","A@X.ORG","b@x.org"]},)"
                          R"({"name":"ann","emails":["a@x.org"]}]})")
            << true << QString() << P{{"Ann", {"a@x.org", "b@x.org"}}};
        const QString longAddress = QString(250, QLatin1Char('a')) + QStringLiteral("@x.org");
        QTest::newRow("an address beyond 254 characters is none")
            << (R"({"available":true,"people":[{"name":"Long","emails":[")" + longAddress.toUtf8() + R"(","l@x.org"]}]})")
            << true << QString() << P{{"Long", {"l@x.org"}}};
    }
    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, available);
        QFETCH(QString, reason);
        QFETCH(QList<AddressBookPerson>, people);
        const AddressBookListing listing = AddressBookListing::parse(answer);
        QCOMPARE(listing.isAvailable(), available);
        QCOMPARE(listing.reason(), reason);
        // After the counts match, only name and emails are compared, in order.
        QCOMPARE(listing.people().size(), people.size());
        for (int i = 0; i < people.size(); ++i) {
            QCOMPARE(listing.people().at(i).name, people.at(i).name);
            QCOMPARE(listing.people().at(i).emails, people.at(i).emails);
        }
    }

    void longNamesAreCutWithAnEllipsis()
    {
        // 150 é plus 100 x makes 250 characters. The result must be exactly MaxNameLength long,
        // end in U+2026 and otherwise be a prefix of the name.
        const QString name = QString(150, QChar(0x00E9)) + QString(100, QLatin1Char('x'));
        const AddressBookListing listing = AddressBookListing::available({{name, {"e@x.org"}}});
        const QString shown = listing.people().first().name;
        QCOMPARE(shown.size(), AddressBookListing::MaxNameLength);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(name.startsWith(shown.chopped(1)));
        // A cut never splits a character made of two code units.
        const QString emoji = QString(QStringLiteral("\U0001F600")).repeated(150);
        const QString cut = AddressBookListing::available({{emoji, {"e@x.org"}}}).people().first().name;
        QVERIFY(cut.size() <= AddressBookListing::MaxNameLength);
        QVERIFY(!cut.chopped(1).back().isHighSurrogate());
    }

    // serialize() followed by parse() must give the same people back, with quotes, an apostrophe,
    // CJK letters and an empty name, and must keep the unavailable reason.
    void roundTrip()
    {
        const AddressBookListing listing = AddressBookListing::available(
            {{"Ann \"Nan\" O'Neil", {"ann@x.org", "nan@x.org"}}, {QStringLiteral("Zoë \u4E2D\u6587"), {"z@x.org"}}, {"", {"q@x.org"}}});
        const AddressBookListing again = AddressBookListing::parse(listing.serialize());
        QVERIFY(again.isAvailable());
        QCOMPARE(again.people(), listing.people());
        const AddressBookListing none = AddressBookListing::parse(AddressBookListing::unavailable("gone").serialize());
        QVERIFY(!none.isAvailable());
        QCOMPARE(none.reason(), QStringLiteral("gone"));
    }

    // When the name is empty, a row shows the first address.
    void rowsReadTheNameElseTheAddress()
    {
        QCOMPARE((AddressBookPerson{"Ann", {"a@x.org"}}).displayName(), QStringLiteral("Ann"));
        QCOMPARE((AddressBookPerson{"", {"a@x.org", "b@x.org"}}).displayName(), QStringLiteral("a@x.org"));
    }
};

QTEST_GUILESS_MAIN(tst_AddressBookListing)
#include "tst_AddressBookListing.moc"

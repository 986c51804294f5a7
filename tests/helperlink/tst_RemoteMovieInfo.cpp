/*
 * Tests that RemoteMovieInfo keeps each movie's info reply under the file path the reply names,
 * and sorts its track lists by their "track" value. Each case parses a JSON reply, passes it to
 * handleMovieInfo and reads the result back through infoForMoviePath. The languages helper turns
 * the kept track order into a short string, so one comparison checks the whole order. Cases cover
 * number and text keys, stable order for equal keys, entries that are left alone, replacement by a
 * later reply, and replies that lack a file or an info object.
 */
#include "helperlink/RemoteMovieInfo.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Parses the JSON into the QVariant tree handleMovieInfo takes: objects become QVariantMap and
// arrays become QVariantList.
QVariant reply(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).toVariant();
}

// The "Language" of each track, in the kept order.
QString languages(const QVariant &tracks)
{
    // Joins the Language of each track in list order, so a sorted list of tracks a, b and c reads
    // "abc".
    QString result;
    for (const QVariant &track : tracks.toList())
        result += track.toMap().value(QStringLiteral("Language")).toString();
    return result;
}

} // namespace

class TestRemoteMovieInfo : public QObject
{
    Q_OBJECT
private slots:
    void trackOrder_data();
    void trackOrder();
    void onlyTrackListsAreSorted();
    void replyWithoutInfoOrFileKeepsNothing();
};

void TestRemoteMovieInfo::trackOrder_data()
{
    QTest::addColumn<QByteArray>("tracks");
    QTest::addColumn<QString>("order");
    // Numeric keys sort by value, giving 2, 9, 10, which is a, b, c. Compared as text, "10" would
    // come before "2".
    QTest::newRow("numbers as numbers") << QByteArray(R"([{"track":10,"Language":"c"},{"track":9,"Language":"b"},
        {"track":2,"Language":"a"}])") << QStringLiteral("abc");
    QTest::newRow("fractions") << QByteArray(R"([{"track":1.5,"Language":"b"},{"track":1.25,"Language":"a"}])")
                               << QStringLiteral("ab");
    // Text keys sort as text: "1" < "10" < "9", which gives a, b, c.
    QTest::newRow("text as text") << QByteArray(R"([{"track":"10","Language":"b"},{"track":"9","Language":"c"},
        {"track":"1","Language":"a"}])") << QStringLiteral("abc");
    // One text key makes the whole list compare as text: "10" < "2" < "9" gives a, b, c.
    QTest::newRow("a number beside text compares as text")
        << QByteArray(R"([{"track":9,"Language":"c"},{"track":"10","Language":"a"},{"track":2,"Language":"b"}])")
        << QStringLiteral("abc");
    // Track 0 (c) comes first. The two tracks numbered 1 then keep their input order b, a, so the
    // sort must be stable.
    QTest::newRow("equal tracks keep their order")
        << QByteArray(R"([{"track":1,"Language":"b"},{"track":1,"Language":"a"},{"track":0,"Language":"c"}])")
        << QStringLiteral("cba");
    // The track with no "track" key sorts before the one whose key is the text "x".
    QTest::newRow("missing tracks first") << QByteArray(R"([{"track":"x","Language":"b"},{"Language":"a"}])")
                                          << QStringLiteral("ab");
}

void TestRemoteMovieInfo::trackOrder()
{
    QFETCH(QByteArray, tracks);
    QFETCH(QString, order);
    RemoteMovieInfo info;
    // Splices the row's track array into a reply for /m/a.mkv under "tracks-audio", then reads it
    // back by the same path.
    info.handleMovieInfo(reply(R"({"file":"/m/a.mkv","info":{"tracks-audio":)" + tracks + "}}"));
    QCOMPARE(languages(info.infoForMoviePath(QStringLiteral("/m/a.mkv")).value(QStringLiteral("tracks-audio"))), order);
}

void TestRemoteMovieInfo::onlyTrackListsAreSorted()
{
    RemoteMovieInfo info;
    info.handleMovieInfo(reply(R"({"file":"/m/a.mkv","info":{"duration":60,
        "tracks-subtitle":[{"track":2,"Language":"b"},{"track":1,"Language":"a"}],
        "chapters":[{"track":2,"Language":"b"},{"track":1,"Language":"a"}],
        "tracks-video":"not a list"}})"));
    const QVariantMap kept = info.infoForMoviePath(QStringLiteral("/m/a.mkv"));
    QCOMPARE(kept.value(QStringLiteral("duration")).toInt(), 60);
    QCOMPARE(languages(kept.value(QStringLiteral("tracks-subtitle"))), QStringLiteral("ab"));
    // "chapters" has the same shape as a track list but keeps its input order "ba", so the choice
    // to sort depends on the entry's name.
    QCOMPARE(languages(kept.value(QStringLiteral("chapters"))), QStringLiteral("ba"));
    // A track entry that is not a list is kept unchanged instead of being dropped.
    QCOMPARE(kept.value(QStringLiteral("tracks-video")).toString(), QStringLiteral("not a list"));

    // A later reply for the same file replaces the first.
    info.handleMovieInfo(reply(R"({"file":"/m/a.mkv","info":{"duration":61}})"));
    // The second reply replaces the whole map, so the earlier subtitle, chapter and video entries
    // are gone.
    QCOMPARE(info.infoForMoviePath(QStringLiteral("/m/a.mkv")),
             (QVariantMap{{QStringLiteral("duration"), 61}}));
}

void TestRemoteMovieInfo::replyWithoutInfoOrFileKeepsNothing()
{
    RemoteMovieInfo info;
    // No "info" object, so nothing is stored for the path.
    info.handleMovieInfo(reply(R"({"file":"/m/a.mkv","errorMessage":"nope"})"));
    // Has info but no "file", so there is no path to store it under.
    info.handleMovieInfo(reply(R"({"info":{"duration":60}})"));
    // The reply is not an object at all.
    info.handleMovieInfo(reply("[1,2]"));
    QVERIFY(info.infoForMoviePath(QStringLiteral("/m/a.mkv")).isEmpty());
    QVERIFY(info.infoForMoviePath(QString()).isEmpty());
}

QTEST_GUILESS_MAIN(TestRemoteMovieInfo)
#include "tst_RemoteMovieInfo.moc"

/*
 * Tests StreamMovie, a movie known by its address and a title that falls back to the address's
 * host. The tests cover titles, equality and hash, the JSON proxy form, round trips of a history
 * list through the synced store, skipping of unusable stored entries, the refusal to keep a
 * position, and how starting playback puts a stream in MovieController's history. Store tests
 * build a SyncedStoresFixture first. initTestCase registers the JSON type before anything is
 * decoded by class name. Tests that fill the history reset MovieController and run the event loop
 * at their end.
 */
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSJsonableDefaults.h"
#include "library/controller/MovieController.h"
#include "library/movies/StreamMovie.h"
#include "platform/PlistEqual.h"
#include "support/LogCapture.h"
#include "support/SyncedStoresFixture.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// The key under which the tests read and write the stream history list directly in the synced
// store; playingJoinsTheHistory expects MovieController's history to be written here.
const QString HistoryKey = QStringLiteral("QSNetworkStreamPreference2");

// The dictionary a jsonable object becomes in the store: its class name next to its proxy
// dictionary, the shape another device would find.
QVariantMap wrapper(const QVariant &proxy)
{
    return {{"QSJsonibleClassName", "StreamMovie"}, {"QSJsonibleObject", proxy}};
}

// Null when the value does not decode, or decodes to something other than a StreamMovie, since
// dynamic_pointer_cast yields null for another type.
std::shared_ptr<StreamMovie> asStream(const QVariant &value)
{
    return std::dynamic_pointer_cast<StreamMovie>(QSJsonableDefaults::fromVariant(value));
}

// Any movie that is not a stream, with the same address.
class OtherMovie final : public Movie
{
public:
    // Same address and same shown title as the stream in equalityWithOtherKinds, so only the kind
    // of movie differs there.
    QString title() override { return QStringLiteral("example.com"); }
    std::shared_ptr<Params> params() override { return nullptr; }
};

} // namespace

class TestStreamMovie : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void titles_data();
    void titles();
    void equality_data();
    void equality();
    void equalityWithOtherKinds();
    void jsonForm_data();
    void jsonForm();
    void historyRoundTripThroughSyncedStore();
    void unusableHistoryEntriesAreSkipped_data();
    void unusableHistoryEntriesAreSkipped();
    void noPositionIsKept();
    void quietNeutralAnswers();
    void playingJoinsTheHistory();
    void temporaryAddressNeverJoins();
};

void TestStreamMovie::initTestCase()
{
    // Done once before every test, so decoding a wrapper by its class name can find StreamMovie.
    StreamMovie::registerJsonType();
}

void TestStreamMovie::titles_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("own title") << "http://example.com/live.m3u8" << "Live" << "Live";
    // The host is taken without its port: "cam.example.org:554" shows as "cam.example.org". A null
    // title and an empty one behave alike.
    QTest::newRow("no title: the host") << "rtsp://cam.example.org:554/feed" << QString() << "cam.example.org";
    QTest::newRow("empty title: the host") << "rtsp://cam.example.org:554/feed" << QString("") << "cam.example.org";
    // A file address has no host, so the fallback title is empty.
    QTest::newRow("no title, no host") << "file:///streams/a.ts" << QString() << "";
}

void TestStreamMovie::titles()
{
    QFETCH(QString, url);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    StreamMovie stream{QUrl(url), title};
    QCOMPARE(stream.title(), shown);
    // setTitle replaces the shown title even where it was the host fallback.
    stream.setTitle(QStringLiteral("Renamed"));
    QCOMPARE(stream.title(), QStringLiteral("Renamed"));
}

void TestStreamMovie::equality_data()
{
    QTest::addColumn<QString>("urlA");
    QTest::addColumn<QString>("titleA");
    QTest::addColumn<QString>("urlB");
    QTest::addColumn<QString>("titleB");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same address, same title") << "http://a.example/s" << "T" << "http://a.example/s" << "T" << true;
    QTest::newRow("same address, other title") << "http://a.example/s" << "T" << "http://a.example/s" << "U" << false;
    QTest::newRow("other address, same title") << "http://a.example/s" << "T" << "http://a.example/t" << "T" << false;
    // An untitled stream shows its host as its title, so it equals one explicitly titled with that
    // host.
    QTest::newRow("no title equals its host given as title")
        << "http://a.example/s" << QString() << "http://a.example/s" << "a.example" << true;
    QTest::newRow("both without title") << "http://a.example/s" << QString() << "http://a.example/s" << QString()
                                        << true;
}

void TestStreamMovie::equality()
{
    QFETCH(QString, urlA);
    QFETCH(QString, titleA);
    QFETCH(QString, urlB);
    QFETCH(QString, titleB);
    QFETCH(bool, equal);
    StreamMovie a{QUrl(urlA), titleA};
    StreamMovie b{QUrl(urlB), titleB};
    QCOMPARE(a.isEqual(&b), equal);
    QCOMPARE(b.isEqual(&a), equal);
    QVERIFY(a.isEqual(&a));
    if (equal)
        QCOMPARE(a.hash(), b.hash());
    QCOMPARE(a.hash(), urlA.length());
}

void TestStreamMovie::equalityWithOtherKinds()
{
    StreamMovie stream{QUrl("http://example.com/"), QStringLiteral("example.com")};
    OtherMovie other;
    other.setMovieURL(QUrl("http://example.com/"));
    // The same address and title under another kind of movie is not equal, and comparing with null
    // gives false.
    QVERIFY(!stream.isEqual(&other));
    QVERIFY(!stream.isEqual(nullptr));
}

void TestStreamMovie::jsonForm_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QVariantMap>("proxy");
    // The address is kept in its encoded form, with "%20" as written.
    QTest::newRow("titled") << "http://example.com/a%20b.m3u8" << "News"
                            << QVariantMap{{"movieUrlString", "http://example.com/a%20b.m3u8"}, {"title", "News"}};
    // An untitled stream stores its host as "title", so the title survives on devices that read
    // only the dictionary.
    QTest::newRow("untitled stores the host") << "rtmp://media.example.net/live" << QString()
                                              << QVariantMap{{"movieUrlString", "rtmp://media.example.net/live"},
                                                             {"title", "media.example.net"}};
    // With neither a title nor a host, the proxy has no "title" key at all.
    QTest::newRow("neither title nor host") << "file:///x/y.ts" << QString()
                                            << QVariantMap{{"movieUrlString", "file:///x/y.ts"}};
}

void TestStreamMovie::jsonForm()
{
    QFETCH(QString, url);
    QFETCH(QString, title);
    QFETCH(QVariantMap, proxy);
    const StreamMovie stream{QUrl(url), title};
    QCOMPARE(stream.jsonClassName(), QStringLiteral("StreamMovie"));
    QVERIFY(plistEqual(stream.proxyForJson(), proxy));

    // Rebuilt, it is the same stream: same address, same shown title.
    const auto back = StreamMovie::objectFromJson(proxy);
    QVERIFY(back);
    QVERIFY(back->isEqual(&stream));
    QCOMPARE(StreamMovie::absoluteString(back->movieURL()), url);
}

void TestStreamMovie::historyRoundTripThroughSyncedStore()
{
    SyncedStoresFixture fixture;
    const auto first = std::make_shared<StreamMovie>(QUrl("http://one.example/live"), QStringLiteral("One"));
    const auto second = std::make_shared<StreamMovie>(QUrl("rtsp://two.example/cam"));
    // setJsonableObject wraps each stream in its class-name dictionary before storing the list.
    QVERIFY(QSCloudDefaults::setJsonableObject(
        QVariantList{QSJsonableDefaults::toVariant(first), QSJsonableDefaults::toVariant(second)}, HistoryKey));

    // What other devices see: plain wrappers of the stream dictionaries.
    const QVariantList stored{
        wrapper(QVariantMap{{"movieUrlString", "http://one.example/live"}, {"title", "One"}}),
        wrapper(QVariantMap{{"movieUrlString", "rtsp://two.example/cam"}, {"title", "two.example"}})};
    // The second stream was given no title, yet its stored title is its host, "two.example".
    QVERIFY(plistEqual(QSCloudDefaults::objectForKey(HistoryKey), stored));

    const QVariantList back = QSCloudDefaults::jsonableObjectForKey(HistoryKey).toList();
    QCOMPARE(back.size(), 2);
    QVERIFY(asStream(back.at(0)) && asStream(back.at(0))->isEqual(first.get()));
    QVERIFY(asStream(back.at(1)) && asStream(back.at(1))->isEqual(second.get()));
    // A stream rebuilt from the store is not marked as having a temporary address.
    QVERIFY(!asStream(back.at(1))->streamAddressIsTemporary());
}

void TestStreamMovie::unusableHistoryEntriesAreSkipped_data()
{
    // Six proxy shapes that objectFromJson rejects: no address, a number as the address, an empty
    // one, text with no scheme, an address with an unclosed IPv6 bracket, and a value that is not
    // a dictionary.
    QTest::addColumn<QVariant>("badProxy");
    QTest::newRow("no address") << QVariant(QVariantMap{{"title", "Lost"}});
    QTest::newRow("address not a string") << QVariant(QVariantMap{{"movieUrlString", qint64(7)}, {"title", "Num"}});
    QTest::newRow("empty address") << QVariant(QVariantMap{{"movieUrlString", ""}, {"title", "Empty"}});
    QTest::newRow("not an address") << QVariant(QVariantMap{{"movieUrlString", "just words"}, {"title", "Words"}});
    QTest::newRow("broken address") << QVariant(QVariantMap{{"movieUrlString", "http://[::1/x"}, {"title", "Bad"}});
    QTest::newRow("not a dictionary") << QVariant(QStringLiteral("http://example.com/"));
}

void TestStreamMovie::unusableHistoryEntriesAreSkipped()
{
    QFETCH(QVariant, badProxy);
    SyncedStoresFixture fixture;
    // Each shape is rejected on its own before it is tried inside a list.
    QVERIFY(!StreamMovie::objectFromJson(badProxy));

    // As another device could have written it: the good entries around it still come back.
    const QVariantList stored{wrapper(QVariantMap{{"movieUrlString", "http://a.example/1"}, {"title", "A"}}),
                              wrapper(badProxy),
                              wrapper(QVariantMap{{"movieUrlString", "http://b.example/2"}, {"title", "B"}})};
    // setObject stores the list raw, bypassing the jsonable encoding, so the bad wrapper reaches
    // the store as is.
    QSCloudDefaults::setObject(stored, HistoryKey);
    const QVariantList back = QSCloudDefaults::jsonableObjectForKey(HistoryKey).toList();
    // The bad middle entry is dropped rather than failing the whole list, and A and B keep their
    // order.
    QCOMPARE(back.size(), 2);
    QCOMPARE(asStream(back.at(0))->title(), QStringLiteral("A"));
    QCOMPARE(asStream(back.at(1))->title(), QStringLiteral("B"));
}

void TestStreamMovie::noPositionIsKept()
{
    SyncedStoresFixture fixture;
    StreamMovie stream{QUrl("http://example.com/live")};
    // Saving a position on a stream leaves the saved position at 0 and writes nothing under its
    // key in the cloud store.
    stream.savePosition(120, 600);
    QCOMPARE(stream.savedPosition(), 0.0);
    QVERIFY(!QSCloudDefaults::objectForKey(stream.savedPositionKey()).isValid());
}

void TestStreamMovie::quietNeutralAnswers()
{
    // The capture checks that none of these queries logs an error.
    LogCapture log;
    StreamMovie stream{QUrl("http://example.com/live")};
    QCOMPARE(stream.status(), int(Movie::StatusNone));
    QCOMPARE(stream.imageString(), QStringLiteral("movie.png"));
    QVERIFY(!stream.params());
    QVERIFY(!stream.isFileBased());
    QVERIFY(!stream.alwaysPlayInVLC());
    QVERIFY(log.errors().isEmpty());
}

void TestStreamMovie::playingJoinsTheHistory()
{
    SyncedStoresFixture fixture;
    MovieController &movies = MovieController::sharedInstance();
    const auto first = std::make_shared<StreamMovie>(QUrl("http://one.example/live"), QStringLiteral("News"));
    // Traced: first gives [first]; other gives [other, first]; again equals first by address and
    // title, so it replaces first at the front, giving [again, other]; renamed differs in title,
    // giving [renamed, again, other].
    first->playbackStarted();
    // Typed again with the same title: one entry, moved to the front.
    const auto other = std::make_shared<StreamMovie>(QUrl("http://two.example/live"));
    other->playbackStarted();
    const auto again = std::make_shared<StreamMovie>(QUrl("http://one.example/live"), QStringLiteral("News"));
    again->playbackStarted();
    // The same address under another title is another entry.
    const auto renamed = std::make_shared<StreamMovie>(QUrl("http://one.example/live"), QStringLiteral("Morning"));
    renamed->playbackStarted();

    const auto history = movies.previousStreams();
    QCOMPARE(history.size(), 3);
    // Comparing shared pointers checks identity, so the history holds the newest object played,
    // not the earlier equal one.
    QCOMPARE(history.at(0), renamed);
    QCOMPARE(history.at(1), again);
    QCOMPARE(history.at(2), other);
    // Each change is written through to the synced store, which holds the same three entries.
    QCOMPARE(QSCloudDefaults::objectForKey(HistoryKey).toList().size(), 3);
    // Starting playback also marks the stream watched and records when it started.
    QVERIFY(again->hasBeenWatched());
    QVERIFY(again->moviePlayStartTime().isValid());

    // The shared controller is reset and events are processed so the next test starts with an
    // empty history.
    MovieController::resetForTesting();
    QCoreApplication::processEvents();
}

void TestStreamMovie::temporaryAddressNeverJoins()
{
    SyncedStoresFixture fixture;
    const auto dropbox = std::make_shared<StreamMovie>(QUrl("https://dl.example.com/s/abc/movie.mp4"));
    // With the temporary flag set, playback neither joins the history nor writes the history key.
    dropbox->setStreamAddressIsTemporary(true);
    dropbox->playbackStarted();
    QVERIFY(MovieController::sharedInstance().previousStreams().isEmpty());
    QVERIFY(!QSCloudDefaults::objectForKey(HistoryKey).isValid());
    // Still a playback like any other.
    QVERIFY(dropbox->moviePlayStartTime().isValid());

    MovieController::resetForTesting();
    QCoreApplication::processEvents();
}

QTEST_GUILESS_MAIN(TestStreamMovie)
#include "tst_StreamMovie.moc"

/*
 * Tests the news screen and its RSS parser against a local HTTP server that serves a temporary
 * folder. Table-driven tests cover RssParser's date parsing and allowed addresses, and FeedsView
 * builds relative feed addresses from a stored site address. Other tests fetch a fixture feed, a
 * missing file and an oversized one, and delete a parser in the middle of a fetch. The screen is
 * then pushed through ScreenHarness at phone and tablet sizes to check the news flag, read marks,
 * bold titles, item opening and an F5 refresh. init writes news.xml and starts the server before
 * each test function, and cleanup resets the shared web view controller, then the server, then the
 * data root.
 */
#include "foundation/NSUserDefaultsQS.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "screens/FeedsViewController.h"
#include "screens/RssParser.h"
#include "screens/WebViewController.h"
#include "screens/shell/QSNavigationController.h"
#include "support/FolderHttpServer.h"
#include "support/RecordingAnalytics.h"
#include "support/ScreenHarness.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {
// Two items: the first has two categories, two descriptions and HTML in CDATA, while the second
// uses an upper-case ITEM tag and an escaped ampersand; the parser test expects both items, so the
// tag's case is accepted.
const QByteArray fixtureFeed =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<rss version=\"2.0\" xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">\n"
    "<channel>\n"
    "  <title>Quellmoor News</title>\n"
    "  <item>\n"
    "    <title>Reelcast 4 is out</title>\n"
    "    <category>Releases</category>\n"
    "    <category>Reelcast</category>\n"
    "    <description>First part,</description>\n"
    "    <description> second part</description>\n"
    "    <content:encoded><![CDATA[<p>Now with <b>news</b>.</p>]]></content:encoded>\n"
    "    <pubDate>Tue, 10 Jun 2014 15:20:00 GMT</pubDate>\n"
    "  </item>\n"
    "  <ITEM>\n"
    "    <title>Older &amp; wiser</title>\n"
    "    <pubDate>Mon, 02 Jun 2014 09:00:00 +0200</pubDate>\n"
    "  </ITEM>\n"
    "</channel>\n"
    "</rss>\n";

// Moves only the first item's date forward, to 11 Jun 08:00 GMT, so a refresh finds an item newer
// than the one already marked read.
QByteArray newerFeed()
{
    QByteArray feed = fixtureFeed;
    return feed.replace("Tue, 10 Jun 2014 15:20:00 GMT", "Wed, 11 Jun 2014 08:00:00 GMT");
}

// True only when the file opens and every byte is written; WriteOnly truncates, so rewriting
// news.xml replaces the old feed.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

class tst_FeedsViewController : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The data root comes before the server and goes after it in cleanup.
        root.emplace();
        QVERIFY(writeFile(feeds.filePath(QStringLiteral("news.xml")), fixtureFeed));
        server.emplace(feeds.path());
        QVERIFY(server->isListening());
    }
    void cleanup()
    {
        WebViewController::resetForTesting();
        server.reset();
        root.reset();
    }

    void rssDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // Every row that parses gives this one instant, 10 Jun 2014 15:20 UTC.
        const QDateTime at(QDate(2014, 6, 10), QTime(15, 20), Qt::UTC);
        QTest::newRow("GMT") << "Tue, 10 Jun 2014 15:20:00 GMT" << at;
        QTest::newRow("UT") << "Tue, 10 Jun 2014 15:20:00 UT" << at;
        QTest::newRow("Z") << "Tue, 10 Jun 2014 15:20:00 Z" << at;
        QTest::newRow("no weekday, no seconds") << "10 Jun 2014 15:20 GMT" << at;
        QTest::newRow("wrong weekday is ignored") << "Fri, 10 Jun 2014 15:20:00 GMT" << at;
        // Offsets are subtracted: 17:20 at +0200 is 15:20 UTC, and 11:50 at -0330 plus 3 h 30 is
        // 15:20 UTC.
        QTest::newRow("plus offset") << "Tue, 10 Jun 2014 17:20:00 +0200" << at;
        QTest::newRow("minus offset") << "Tue, 10 Jun 2014 11:50:00 -0330" << at;
        // Named zones have fixed offsets: 11:20 EDT plus 4 h and 07:20 PST plus 8 h both give
        // 15:20 UTC, even in June.
        QTest::newRow("EDT") << "Tue, 10 Jun 2014 11:20:00 EDT" << at;
        QTest::newRow("PST") << "Tue, 10 Jun 2014 07:20:00 PST" << at;
        // A two-digit year of 14 is read as 2014.
        QTest::newRow("two-digit year") << "Tue, 10 Jun 14 15:20:00 GMT" << at;
        // Rows that fail give an invalid QDateTime, including an ISO form and an empty string.
        QTest::newRow("unknown zone") << "Tue, 10 Jun 2014 15:20:00 XYZ" << QDateTime();
        QTest::newRow("no such day") << "Tue, 31 Feb 2014 15:20:00 GMT" << QDateTime();
        QTest::newRow("no such hour") << "Tue, 10 Jun 2014 25:20:00 GMT" << QDateTime();
        QTest::newRow("ISO") << "2014-06-10T15:20:00Z" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void rssDates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QCOMPARE(RssParser::rssDateValueFromString(text), expected);
    }

    void addressRules_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://www.quellmoor.com/news/feed/" << true;
        QTest::newRow("http elsewhere") << "http://www.quellmoor.com/news/feed/" << false;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/feed" << true;
        QTest::newRow("http localhost") << "http://localhost/feed" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("not a URL") << "feed" << false;
    }
    void addressRules()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(RssParser::addressAllowed(QUrl(address)), allowed);
    }

    void relativeFeedsNeedTheSite()
    {
        // A relative address gives an empty string until a site address is stored under
        // QSMakerSiteAddress, then is joined onto it; absolute addresses come back unchanged.
        QCOMPARE(FeedsView::feedAddress(QStringLiteral("news/feed/")), QString());
        NSUserDefaultsQS::setObject(QStringLiteral("https://www.quellmoor.com/"), QStringLiteral("QSMakerSiteAddress"));
        QCOMPARE(FeedsView::feedAddress(QStringLiteral("news/feed/")), QStringLiteral("https://www.quellmoor.com/news/feed/"));
        QCOMPARE(FeedsView::feedAddress(QStringLiteral("http://127.0.0.1:1/x")), QStringLiteral("http://127.0.0.1:1/x"));
        // Removed again so later test functions start without a site address.
        NSUserDefaultsQS::removeObjectForKey(QStringLiteral("QSMakerSiteAddress"));
    }

    void parserReadsTheFixtureFeed()
    {
        RssParser parser(3);
        int completions = 0;
        parser.parse(server->url(QStringLiteral("news.xml")).toString(), [&completions](RssParser *) { ++completions; });
        // Still loading right after parse returns, so the fetch finishes later on the event loop.
        QVERIFY(parser.isLoading());
        QTRY_COMPARE(completions, 1);
        QVERIFY(parser.isSuccessful());
        QVERIFY(parser.isParsed());
        QVERIFY(!parser.isLoading());
        QCOMPARE(parser.getId(), 3);
        QCOMPARE(parser.root().value(QStringLiteral("title")).toString(), QStringLiteral("Quellmoor News"));
        const QList<QVariantMap> items = parser.getItems();
        QCOMPARE(items.size(), 2);
        // Repeated categories are joined with ", ", and repeated descriptions are joined with the
        // space at the join dropped ("First part," and " second part" give "First part,second
        // part").
        QCOMPARE(items.at(0).value(QStringLiteral("category")).toString(), QStringLiteral("Releases, Reelcast"));
        QCOMPARE(items.at(0).value(QStringLiteral("description")).toString(), QStringLiteral("First part,second part"));
        QCOMPARE(items.at(0).value(QStringLiteral("content:encoded")).toString(),
                 QStringLiteral("<p>Now with <b>news</b>.</p>"));
        QCOMPARE(items.at(1).value(QStringLiteral("title")).toString(), QStringLiteral("Older & wiser"));
        // The newest item date: 10 Jun 15:20 UTC beats the second item's 2 Jun 09:00 +0200 (07:00
        // UTC).
        QCOMPARE(parser.mostRecentItem(), QDateTime(QDate(2014, 6, 10), QTime(15, 20), Qt::UTC));
    }

    void failuresAndRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing (404)") << "missing.xml";
        QTest::newRow("larger than 4 MiB") << "big.xml";
    }
    void failuresAndRefusals()
    {
        QFETCH(QString, name);
        QByteArray big = "<rss><channel>";
        // 4 MiB of spaces plus markup, so the body is just over 4 MiB; it is written again for
        // each row, but only the big.xml row fetches it.
        big += QByteArray(4 * 1024 * 1024, ' ');
        big += "<item><title>x</title></item></channel></rss>";
        QVERIFY(writeFile(feeds.filePath(QStringLiteral("big.xml")), big));
        RssParser parser(0);
        int completions = 0;
        parser.parse(server->url(name).toString(), [&completions](RssParser *) { ++completions; });
        QTRY_COMPARE(completions, 1);
        QVERIFY(!parser.isSuccessful());
        QVERIFY(!parser.isLoading());
        QVERIFY(parser.getItems().isEmpty());
        QTest::qWait(50); // proves that no second completion follows
        QCOMPARE(completions, 1);
    }

    void droppedParserIsNeverHeardOf()
    {
        int completions = 0;
        // Deleted straight after parse, while the fetch is still running, so the callback must
        // never run.
        auto *parser = new RssParser(0);
        parser->parse(server->url(QStringLiteral("news.xml")).toString(), [&completions](RssParser *) { ++completions; });
        delete parser;
        QTest::qWait(200); // proves that the dropped parser is never heard of
        QCOMPARE(completions, 0);
    }

    void screenShowsTheFeeds_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("phone") << QSize(375, 667);
        QTest::newRow("tablet") << QSize(1024, 768);
    }
    void screenShowsTheFeeds()
    {
        QFETCH(QSize, size);
        RecordingAnalytics analytics;
        ScreenHarness harness(size);
        // feedList gives two feeds: news.xml, which the server serves, and gone.xml, which does
        // not exist.
        FeedsViewController screen(QStringLiteral("Reelcast"), QStringLiteral("Quellmoor News"), feedList(),
                                   QStringLiteral("feedTemplate"), QStringLiteral("Reelcast_Site"));
        FeedsView *view = screen.feedView();
        harness.push(&screen);
        QTRY_VERIFY(screen.isAppeared());
        // Before any fetch, both sections show the placeholder row.
        QCOMPARE(cellTitle(view, 0, 0), QStringLiteral("Updating Feed..."));
        QCOMPARE(cellTitle(view, 1, 0), QStringLiteral("Updating Feed..."));
        // Nothing loaded yet: no news.
        QVERIFY(!view->newNewsExists());
        harness.navigation()->popViewController(false);
        QTRY_VERIFY(!screen.isAppeared());

        // Fetched before the screen is opened (as at launch): news.
        FeedsView::refreshAll();
        // Drops to 0 only after both feeds have finished, the failing one included.
        QTRY_COMPARE(view->waitingFeeds(), 0);
        QVERIFY(view->newNewsExists());
        harness.push(&screen);
        QTRY_VERIFY(screen.isAppeared());
        QVERIFY(analytics.screens().contains(QStringLiteral("FeedsViewController")));
        QCOMPARE(screen.title(), QStringLiteral("Quellmoor News"));
        // Having appeared, the screen marks the news read.
        QVERIFY(!view->newNewsExists());
        // The stored read mark is the most recent item date of the feed.
        QCOMPARE(NSUserDefaultsQS::objectForKey(QStringLiteral("QS_NewsMostRecentReadItem")).toDateTime(),
                 QDateTime(QDate(2014, 6, 10), QTime(15, 20), Qt::UTC));

        QCOMPARE(cellTitle(view, 0, 0), QStringLiteral("Reelcast 4 is out"));
        QCOMPARE(cell(view, 0, 0)->detailTextLabel()->text(), QStringLiteral("Tue, 10 Jun 2014 15:20:00 GMT"));
        QCOMPARE(cellTitle(view, 0, 1), QStringLiteral("Older & wiser"));
        QCOMPARE(cell(view, 0, 1)->detailTextLabel()->text(), QStringLiteral("Mon, 02 Jun 2014 09:00:00 +0200"));
        // Bold marks an unread item; the screen has just marked the news read, yet each title is
        // still bold until its item is opened.
        QVERIFY(cell(view, 0, 0)->textLabel()->font().bold());
        QCOMPARE(cellTitle(view, 1, 0), QStringLiteral("Feed Not Available."));
        QVERIFY(harness.screenshot(QStringLiteral("FeedsViewController")));

        // Opening an item shows it and makes its title regular.
        TableViewCell *first = cell(view, 0, 0);
        QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
        QTRY_VERIFY(!cell(view, 0, 0)->textLabel()->font().bold());
        QVERIFY(cell(view, 0, 1)->textLabel()->font().bold());
        // Below 768 pixels wide, opening an item pushes its own WebViewController rather than the
        // shared one.
        if (size.width() < 768) {
            QTRY_VERIFY(harness.navigation()->topViewController() != &screen);
            auto *page = qobject_cast<WebViewController *>(harness.navigation()->topViewController());
            QVERIFY(page);
            QVERIFY(page != &WebViewController::sharedInstance());
            QVERIFY(harness.screenshot(QStringLiteral("FeedsViewController-item")));
            harness.navigation()->popViewController(false);
        } else {
            // On a tablet the item comes in a sheet of its own over the news.
            QTRY_VERIFY(screen.presentedScreen());
            QVERIFY(harness.screenshot(QStringLiteral("FeedsViewController-item")));
            screen.dismissScreen(false);
        }
        QTRY_VERIFY(screen.isAppeared());

        // A newer item arrives with the next refresh (F5): news again, and every title bold.
        QVERIFY(writeFile(feeds.filePath(QStringLiteral("news.xml")), newerFeed()));
        // Focus is needed so the F5 key press reaches the table.
        view->tableView()->setFocus();
        QTest::keyClick(view->tableView(), Qt::Key_F5);
        QTRY_VERIFY(view->newNewsExists());
        // QTRY because the table reloads only once the refreshed feed has been parsed.
        QTRY_COMPARE(cellTitle(view, 0, 0), QStringLiteral("Reelcast 4 is out"));
        QVERIFY(cell(view, 0, 0)->textLabel()->font().bold());
        QTRY_VERIFY(!view->refreshControl()->isRefreshing());
        harness.unwind();
    }

private:
    // Writes a plist mapping each feed title to its server URL and returns its path, or an empty
    // string if the write failed.
    QString feedList()
    {
        const QString path = feeds.filePath(QStringLiteral("newsFeed.plist"));
        const QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                                 "<key>Quellmoor News</key><string>"
                                 + server->url(QStringLiteral("news.xml")).toString().toUtf8()
                                 + "</string>\n<key>Gone</key><string>"
                                 + server->url(QStringLiteral("gone.xml")).toString().toUtf8()
                                 + "</string>\n</dict>\n</plist>\n";
        return writeFile(path, plist) ? path : QString();
    }
    static TableViewCell *cell(FeedsView *view, int section, int row)
    {
        return view->tableView()->cellForRowAtIndexPath(IndexPath(section, row));
    }
    static QString cellTitle(FeedsView *view, int section, int row)
    {
        // A missing cell gives an empty title, so a failed QCOMPARE reports the difference instead
        // of following a null pointer.
        TableViewCell *found = cell(view, section, row);
        return found ? found->textLabel()->text() : QString();
    }

    // Lives as long as the test object, so big.xml written by one row is still there for the next.
    QTemporaryDir feeds;
    // Optionals, so init and cleanup can create and destroy the root and server around each test
    // function.
    std::optional<TempDataRoot> root;
    std::optional<FolderHttpServer> server;
};

QTEST_MAIN(tst_FeedsViewController)
#include "tst_FeedsViewController.moc"

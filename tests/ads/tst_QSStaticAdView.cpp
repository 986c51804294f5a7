/*
 * Tests for QSStaticAdView, the banner that takes its advert list from a bundled resource or a
 * downloaded copy kept in SettingsStore. It can refresh that list over HTTPS, shows one tagline on
 * a Button, rotates adverts on the fake scheduler while it sits in a parent widget, and opens a
 * web address when tapped. init gives each test a fresh data root, settings, fake clock, scheduler
 * and analytics recorder, with animations off. cleanup undoes this in reverse order and clears the
 * list override. writeList and storeDownloaded must run before a view is built, because a new view
 * reads its list straight away.
 */
#include "ads/AdsConfiguration.h"
#include "ads/QSAdViewMediation.h"
#include "ads/QSAdViewDelegate.h"
#include "ads/QSStaticAdView.h"
#include "foundation/QSJson.h"
#include "foundation/QSOpenUriManager.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "support/FakeClock.h"
#include "support/FakeLastTouch.h"
#include "support/FakeScheduler.h"
#include "support/LocalHttpServer.h"
#include "support/LocalHttpsServer.h"
#include "support/RecordingAnalytics.h"
#include "support/RecordingUrlOpener.h"
#include "support/TempDataRoot.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// Each delegate callback appends its own short name to calls, so a test can compare the exact
// sequence of callbacks. The tap test expects the single entry "leave".
class RecordingDelegate final : public QSAdViewDelegate
{
public:
    void adViewDidReceiveAd(QSAdView *) override { calls << "receive"; }
    void adViewDidFailToReceiveAdWithError(const QString &) override { calls << "fail"; }
    void adViewWillPresentScreen(QSAdView *) override { calls << "present"; }
    void adViewDidDismissScreen(QSAdView *) override { calls << "dismiss"; }
    void adViewWillLeaveApplication(QSAdView *) override { calls << "leave"; }
    QStringList calls;
};

// A stored list whose only advert has the text "Downloaded", so a test can tell it apart from both
// the bundled list and a freshly fetched one.
const QByteArray downloadedList = R"({"defaultUrl": "https://example.org/d", "adverts": [{"text": "Downloaded"}]})";
} // namespace

class TestQSStaticAdView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void bundledListWhenNothingDownloaded();
    void downloadedListAgeDecidesRefresh_data();
    void downloadedListAgeDecidesRefresh();
    void malformedDownloadKeepsPreviousList_data();
    void malformedDownloadKeepsPreviousList();
    void onlyHttpsListAddressesAreFetched();
    void linesWinOverText();
    void rotatesEveryTwentySecondsOnlyInAView();
    void resizeLeavesNoCopyOfTheOldTagline();
    void tapOpensOnlyWebAddresses_data();
    void tapOpensOnlyWebAddresses();

private:
    void writeList(const QByteArray &json);
    void storeDownloaded(const QByteArray &json, qint64 ageSeconds);

    // Held by unique_ptr so that init makes new ones for every test and cleanup can destroy them
    // in a chosen order.
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeScheduler> scheduler_;
    std::unique_ptr<RecordingAnalytics> analytics_;
    // One temporary directory for the whole test object; writeList overwrites the same file inside
    // it each time.
    QTemporaryDir lists_;
};

// The scheduler is built on the clock, so the clock has to exist first. Animations are off here;
// the resize test turns them back on for itself.
void TestQSStaticAdView::init()
{
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    AdsConfiguration::registerDefaults();
    clock_ = std::make_unique<FakeClock>();
    scheduler_ = std::make_unique<FakeScheduler>(*clock_);
    analytics_ = std::make_unique<RecordingAnalytics>();
    Animations::setEnabled(false);
}

void TestQSStaticAdView::cleanup()
{
    // Clearing the override makes later views fall back to the bundled list.
    QSStaticAdView::setAdvertListResourceForTesting(QString());
    analytics_.reset();
    // The scheduler is reset before the clock because it was built from it. The shared settings
    // are reset before the data root they may live under is removed.
    scheduler_.reset();
    clock_.reset();
    SettingsStore::resetSharedForTesting();
    root_.reset();
    Animations::setEnabled(true);
}

void TestQSStaticAdView::writeList(const QByteArray &json)
{
    const QString path = lists_.filePath(QStringLiteral("list.txt"));
    QFile file(path);
    // Truncate means a shorter list written later leaves no tail of a longer list written earlier.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
    file.close();
    // Only views built after this call read the new path, which is why linesWinOverText writes a
    // new list before each view it builds.
    QSStaticAdView::setAdvertListResourceForTesting(path);
}

// The stored timestamp is the fake clock's now minus ageSeconds. For example, 25 hours gives 90000
// s and a stamp that far in the past, while a negative age gives a stamp in the future.
void TestQSStaticAdView::storeDownloaded(const QByteArray &json, qint64 ageSeconds)
{
    SettingsStore::standard().setObject(QSJson::qsJsonObject(json), QSStaticAdView::DownloadedAdvertsKey);
    SettingsStore::standard().setObject(clock_->now().addSecs(-ageSeconds), QSStaticAdView::DownloadedAdvertTimeKey);
}

// With no override and no download, the view shows the bundled list: at least five adverts, each
// with lines or text. Building the view must not write a downloaded copy.
void TestQSStaticAdView::bundledListWhenNothingDownloaded()
{
    QSStaticAdView view(QRect(0, 0, 320, 50));
    const QVariantList adverts = view.adDictionary().value("adverts").toList();
    QVERIFY(adverts.size() >= 5);
    for (const QVariant &advert : adverts) {
        const QVariantMap map = advert.toMap();
        QVERIFY(map.contains("lines") || map.contains("text"));
    }
    QVERIFY(!SettingsStore::standard().objectForKey(QSStaticAdView::DownloadedAdvertsKey).isValid());
}

// These rows mark the freshness limit. 82800 s and exactly 86400 s still count as fresh, so only
// an age above a day is stale; 90000 s is stale, and a stamp in the future also counts as stale.
void TestQSStaticAdView::downloadedListAgeDecidesRefresh_data()
{
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<bool>("fetches");
    QTest::newRow("23 hours old: used, not fetched") << qint64(23 * 3600) << false;
    QTest::newRow("exactly a day: still fresh") << qint64(86400) << false;
    QTest::newRow("25 hours old: fetched") << qint64(25 * 3600) << true;
    QTest::newRow("in the future: stale") << qint64(-3600) << true;
}

void TestQSStaticAdView::downloadedListAgeDecidesRefresh()
{
    QFETCH(qint64, ageSeconds);
    QFETCH(bool, fetches);
    // The server needs TLS, so the test is skipped where the machine has none.
    LocalHttpsServer server;
    if (!server.isListening())
        QSKIP("no TLS on this machine");
    server.setReply(200, R"({"adverts": [{"text": "Fresh from the net"}]})");
    // Points the list setting at the local server, so a refresh goes to /adverts.json there.
    SettingsStore::standard().setObject(server.url("/adverts.json").toString(), AdsConfiguration::AdvertListAddressKey);
    storeDownloaded(downloadedList, ageSeconds);

    QSStaticAdView view(QRect(0, 0, 320, 50));
    // The stored list is in use at once, whatever its age.
    QCOMPARE(view.adDictionary().value("adverts").toList().value(0).toMap().value("text").toString(), "Downloaded");
    // For a fresh list, wait 200 ms of real time and then check that no request arrived.
    if (!fetches) {
        QTest::qWait(200); // proves that nothing is fetched
        QVERIFY(server.paths.isEmpty());
        return;
    }
    // For a stale list, exactly one request must reach the server. The fetched list then replaces
    // the dictionary, its timestamp becomes the fake clock's now, and the stored copy equals the
    // new dictionary.
    QTRY_COMPARE(server.paths.size(), 1);
    QCOMPARE(server.paths.first(), QByteArray("/adverts.json"));
    QTRY_COMPARE(view.adDictionary().value("adverts").toList().value(0).toMap().value("text").toString(),
                 "Fresh from the net");
    QCOMPARE(SettingsStore::standard().objectForKey(QSStaticAdView::DownloadedAdvertTimeKey).toDateTime(), clock_->now());
    QCOMPARE(SettingsStore::standard().objectForKey(QSStaticAdView::DownloadedAdvertsKey).toMap(), view.adDictionary());
}

// Every row must be rejected: a body that is not JSON, adverts that is not a list, a top-level
// array, and a 500 status even when the body holds a valid list.
void TestQSStaticAdView::malformedDownloadKeepsPreviousList_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not JSON") << 200 << QByteArray("<html>oops</html>");
    QTest::newRow("JSON but no adverts") << 200 << QByteArray(R"({"adverts": "none"})");
    QTest::newRow("an array") << 200 << QByteArray(R"([1, 2])");
    QTest::newRow("server error with a list") << 500 << QByteArray(R"({"adverts": [{"text": "x"}]})");
}

// The stored list is two days old, so one fetch is certain. The stamp is read beforehand to prove
// the failed reply leaves it unchanged.
void TestQSStaticAdView::malformedDownloadKeepsPreviousList()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    LocalHttpsServer server;
    if (!server.isListening())
        QSKIP("no TLS on this machine");
    server.setReply(status, body);
    SettingsStore::standard().setObject(server.url().toString(), AdsConfiguration::AdvertListAddressKey);
    storeDownloaded(downloadedList, 2 * 86400);
    const QDateTime stamp = SettingsStore::standard().objectForKey(QSStaticAdView::DownloadedAdvertTimeKey).toDateTime();

    QSStaticAdView view(QRect(0, 0, 320, 50));
    QTRY_COMPARE(server.paths.size(), 1);
    QTest::qWait(200); // proves that the failed reply changes nothing
    QCOMPARE(view.adDictionary(), QSJson::qsJsonObject(downloadedList).toMap());
    QCOMPARE(SettingsStore::standard().objectForKey(QSStaticAdView::DownloadedAdvertsKey).toMap(), view.adDictionary());
    QCOMPARE(SettingsStore::standard().objectForKey(QSStaticAdView::DownloadedAdvertTimeKey).toDateTime(), stamp);
}

void TestQSStaticAdView::onlyHttpsListAddressesAreFetched()
{
    // The list's address is plain http, so even after 300 ms no request reaches this server and
    // the bundled advert stays.
    LocalHttpServer plain;
    // The bundled list's own address is used when the setting is empty.
    writeList(R"({"adUrl": ")" + plain.url("/list").toString().toUtf8() + R"(", "adverts": [{"text": "Bundled"}]})");
    QSStaticAdView view(QRect(0, 0, 320, 50));
    QTest::qWait(300); // proves that nothing is fetched
    QVERIFY(plain.requests.isEmpty());
    QCOMPARE(view.adDictionary().value("adverts").toList().value(0).toMap().value("text").toString(), "Bundled");
}

// When an advert has lines, they are joined with a newline to form "First line\nSecond line", and
// its text is ignored. tryLoad builds the button even without a parent widget.
void TestQSStaticAdView::linesWinOverText()
{
    writeList(R"({"adverts": [{"lines": ["First line", "Second line"], "text": "Ignored"}]})");
    QSStaticAdView view(QRect(0, 0, 320, 50));
    view.tryLoad();
    QCOMPARE(view.currentTagline(), QStringLiteral("First line\nSecond line"));
    QCOMPARE(view.button()->currentTitle(), QStringLiteral("First line\nSecond line"));

    writeList(R"({"adverts": [{"text": "Only text"}]})");
    QSStaticAdView textOnly(QRect(0, 0, 320, 50));
    textOnly.tryLoad();
    QCOMPARE(textOnly.button()->currentTitle(), QStringLiteral("Only text"));

    // A list that does not parse leaves no adverts: an empty title, nothing to open.
    writeList("not json");
    QSStaticAdView broken(QRect(0, 0, 320, 50));
    broken.tryLoad();
    QCOMPARE(broken.button()->currentTitle(), QString());
}

// Before it is added to a parent widget the view neither refreshes nor has a button. Adding it
// starts the rotation and creates a titled button at once.
void TestQSStaticAdView::rotatesEveryTwentySecondsOnlyInAView()
{
    writeList(R"({"adverts": [{"text": "A"}, {"text": "B"}, {"text": "C"}]})");
    QWidget strip;
    strip.resize(320, 50);
    QSStaticAdView view(QRect(0, 0, 320, 50));
    QVERIFY(!view.isRefreshing());
    QVERIFY(!view.button());

    view.addToSuperview(&strip);
    QVERIFY(view.isRefreshing());
    QPointer<Button> first = view.button();
    QVERIFY(first);
    QVERIFY(!first->currentTitle().isEmpty());

    // At 19900 ms the button is unchanged. 200 ms more brings the total to 20100 ms, past the
    // 20-second rotation, so a new button replaces it.
    scheduler_->advance(19900);
    QCOMPARE(view.button(), first.data());
    scheduler_->advance(200);
    QVERIFY(view.button() != first.data());
    // The old tagline goes once its flip is over.
    QTRY_VERIFY(!first);
    QPointer<Button> second = view.button();

    // Once removed, the view stops refreshing, so 60000 ms later the same button is still there.
    view.removeFromSuperview();
    QVERIFY(!view.isRefreshing());
    scheduler_->advance(60000);
    QCOMPARE(view.button(), second.data());

    // Back in a view: a new advert at once.
    view.addToSuperview(&strip);
    QVERIFY(view.button() != second.data());
    view.removeFromSuperview();
}

// The old tagline flips away over the new one; a strip widened meanwhile shows the new tagline
// across its whole width at once, with nothing left of the old one, whatever the clock does.
void TestQSStaticAdView::resizeLeavesNoCopyOfTheOldTagline()
{
    writeList(R"({"adverts": [{"text": "Swipe, tap and double-tap on the movie: set your own gestures in Settings"}]})");
    // With animations on, the flip can stay unfinished while the fake clock stands still.
    Animations::setEnabled(true);
    // With an empty list of candidate makers, the only banner the strip can show is the static
    // one.
    QSAdViewMediation strip(QList<QSAdViewMediation::CandidateMaker>{});
    strip.resize(375, 50);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    strip.startAds();
    QSStaticAdView *house = strip.quellmoorStaticBanner();
    QCOMPARE(house->superview(), &strip);
    QCOMPARE(house->geometry(), QRect(0, 0, 375, 50));
    // Lists the direct children of the banner that are not hidden, which here means taglines on
    // screen.
    const auto shownParts = [house] {
        QList<QWidget *> shown;
        for (QWidget *child : house->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->isHidden())
                shown << child;
        }
        return shown;
    };
    QCOMPARE(shownParts(), QList<QWidget *>{house->button()});

    // The rotation starts a flip; the clock stands still in the middle of it.
    scheduler_->advance(20000);
    scheduler_->advance(200);
    // Mid-flip, the old and the new tagline are both shown.
    QCOMPARE(shownParts().size(), 2);
    strip.resize(1024, 90);
    QCOMPARE(house->geometry(), QRect(0, 0, 1024, 90));
    // The resize leaves only the new button shown, and it covers the banner's whole new rectangle;
    // another 1000 ms changes nothing.
    QCOMPARE(shownParts(), QList<QWidget *>{house->button()});
    QCOMPARE(house->button()->geometry(), house->rect());
    scheduler_->advance(1000);
    QCOMPARE(shownParts(), QList<QWidget *>{house->button()});
    strip.pauseAds();
}

// staticAdClicked is logged on every tap, and a non-empty fTag is logged after it. An advert's own
// https url wins over the default. With no url, the http default opens. A non-web scheme, a file
// URL, and an empty default all open nothing.
void TestQSStaticAdView::tapOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QByteArray>("advert");
    QTest::addColumn<QString>("defaultUrl");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("own url") << QByteArray(R"({"text": "x", "url": "https://example.org/a", "fTag": "tagA"})")
                             << "https://example.org/d" << "https://example.org/a"
                             << QStringList{"staticAdClicked", "tagA"};
    QTest::newRow("no url: the default, empty fTag") << QByteArray(R"({"text": "x", "fTag": ""})")
                                                     << "http://example.org/d" << "http://example.org/d"
                                                     << QStringList{"staticAdClicked"};
    QTest::newRow("own scheme refused") << QByteArray(R"({"text": "x", "url": "reelcastdebug://on"})")
                                        << "https://example.org/d" << ""
                                        << QStringList{"staticAdClicked"};
    QTest::newRow("file refused") << QByteArray(R"({"text": "x"})") << "file:///etc/passwd" << ""
                                  << QStringList{"staticAdClicked"};
    QTest::newRow("nothing to open") << QByteArray(R"({"text": "x"})") << "" << "" << QStringList{"staticAdClicked"};
}

void TestQSStaticAdView::tapOpensOnlyWebAddresses()
{
    QFETCH(QByteArray, advert);
    QFETCH(QString, defaultUrl);
    QFETCH(QString, opened);
    QFETCH(QStringList, events);
    // The list holds just the one advert from the row, with the row's default address.
    writeList(R"({"defaultUrl": ")" + defaultUrl.toUtf8() + R"(", "adverts": [)" + advert + "]}");
    // Records each opened URL without opening it.
    RecordingUrlOpener opener;
    FakeLastTouch touch;
    QSOpenUriManager::resetForTesting();
    RecordingDelegate delegate;
    QWidget window;
    window.resize(320, 50);
    QSStaticAdView view(QRect(0, 0, 320, 50));
    view.setDelegate(&delegate);
    view.addToSuperview(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A touch is recorded just before the click.
    touch.touch();
    QTest::mouseClick(view.button(), Qt::LeftButton);
    // The delegate hears only "leave", even in the rows where nothing is opened.
    QCOMPARE(delegate.calls, QStringList{"leave"});
    QCOMPARE(analytics_->eventNames(), events);
    QCOMPARE(opener.opened.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(opener.opened.first().toString(QUrl::RemoveQuery), opened);
    view.removeFromSuperview();
}

QTEST_MAIN(TestQSStaticAdView)
#include "tst_QSStaticAdView.moc"

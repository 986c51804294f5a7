#include "foundation/QSBlockActionSheet.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSOpenUriManager.h"
#include "foundation/UIApplicationQSExtension.h"
#include "foundation/UIApplicationQSOpenUriManager.h"
#include "platform/UserInitiatedScope.h"
#include "support/FakeClock.h"
#include "support/FakeLastTouch.h"
#include "support/LogCapture.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingAnalyticsReporter.h"
#include "support/RecordingUrlOpener.h"

#include <QTest>

using Result = QSOpenUriManager::StoreLoadResult;

namespace {
const QString refusedOpenPrefix = QStringLiteral("possible non-touch open attempted (and ignored)\n");
const QString refusedStorePrefix = QStringLiteral("possible non-touch store open attempted (and ignored)\n");
const QString storePage = QStringLiteral("https://itunes.apple.com/WebObjects/MZStore.woa/wa/viewSoftware");
} // namespace

class TestQSOpenUriManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void openFollowsTouchWithinOneSecond_data();
    void openFollowsTouchWithinOneSecond();
    void beforeFirstTouchNothingOpens();
    void withoutWindowOnlyButtonClosuresOpen();
    void alertAndSheetClosuresMayOpen();
    void refusalReportsSchemeAndHostOnly_data();
    void refusalReportsSchemeAndHostOnly();
    void onlyAllowedSchemesLeave_data();
    void onlyAllowedSchemesLeave();
    void canOpenAsksOnlyForSchemesThatMayLeave();

    void affiliateTagging_data();
    void affiliateTagging();
    void storeLinksAreTaggedOnOpen_data();
    void storeLinksAreTaggedOnOpen();

    void storeLoadTagsParameters_data();
    void storeLoadTagsParameters();
    void refusedStoreLoadCompletesWithRefusal();
    void failedStoreLoadReportsFailure();

    void logLevelIsShared();

private:
    FakeClock *clock_ = nullptr;
    FakeLastTouch *window_ = nullptr;
    RecordingUrlOpener *opener_ = nullptr;
    RecordingAnalyticsReporter *analytics_ = nullptr;
};

void TestQSOpenUriManager::init()
{
    clock_ = new FakeClock;
    window_ = new FakeLastTouch;
    opener_ = new RecordingUrlOpener;
    analytics_ = new RecordingAnalyticsReporter;
    QSOpenUriManager::startManaging().setCampaign("appReelcast");
}

void TestQSOpenUriManager::cleanup()
{
    QSOpenUriManager::resetForTesting();
    delete analytics_;
    delete opener_;
    delete window_;
    delete clock_;
}

void TestQSOpenUriManager::openFollowsTouchWithinOneSecond_data()
{
    QTest::addColumn<qint64>("afterMs");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("at the touch") << qint64(0) << true;
    QTest::newRow("0.999 s") << qint64(999) << true;
    QTest::newRow("1.0 s") << qint64(1000) << false;
    QTest::newRow("2 s") << qint64(2000) << false;
}

void TestQSOpenUriManager::openFollowsTouchWithinOneSecond()
{
    QFETCH(qint64, afterMs);
    QFETCH(bool, allowed);
    LogCapture log;
    window_->touch();
    clock_->advance(afterMs);

    const QUrl url("https://example.com/help?page=2");
    QCOMPARE(QSOpenUriManager::openURL(url), allowed);
    if (allowed) {
        QCOMPARE(opener_->opened, QList<QUrl>{url});
        QVERIFY(analytics_->events.isEmpty());
        QVERIFY(log.errors().isEmpty());
    } else {
        QVERIFY(opener_->opened.isEmpty());
        QCOMPARE(log.errors(), QStringList{refusedOpenPrefix + "https://example.com/help?page=2"});
        QCOMPARE(analytics_->events.size(), 1);
        QCOMPARE(analytics_->events[0].name, QString("NonTouchOpen2"));
        QCOMPARE(analytics_->events[0].parameters, (QVariantMap{{"description", "https://example.com"}}));
    }
}

void TestQSOpenUriManager::beforeFirstTouchNothingOpens()
{
    // Nothing the user did can have asked for an open before the first touch since start-up.
    LogCapture log;
    QVERIFY(!QSOpenUriManager::openURL(QUrl("https://example.com/")));
    clock_->advance(60'000);
    QVERIFY(!UIApplicationQSExtension::extensionOpenURL(QUrl("https://example.com/")));
    QVERIFY(opener_->opened.isEmpty());
    QCOMPARE(analytics_->events.size(), 2);
    window_->touch();
    QVERIFY(QSOpenUriManager::openURL(QUrl("https://example.com/")));
    QCOMPARE(opener_->opened.size(), 1);
}

void TestQSOpenUriManager::withoutWindowOnlyButtonClosuresOpen()
{
    delete window_;
    window_ = nullptr;
    QVERIFY(!QSOpenUriManager::openURL(QUrl("https://example.com/")));
    {
        UserInitiatedScope scope;
        QVERIFY(QSOpenUriManager::openURL(QUrl("https://example.com/")));
    }
    QCOMPARE(opener_->opened.size(), 1);
}

void TestQSOpenUriManager::alertAndSheetClosuresMayOpen()
{
    RecordingAlertPresenter presenter;
    window_->touch();
    clock_->advance(5000);
    const QUrl url("https://example.com/");

    bool fromAlert = false;
    auto alert = QSBlockAlertView::alertWithTitle("Open?", "", "Cancel");
    alert->addButtonWithTitle("Open", [&] { fromAlert = QSOpenUriManager::openURL(url); });
    alert->show();
    QVERIFY(presenter.tapAlertButton("Open"));
    QVERIFY(fromAlert);

    bool fromSheet = false;
    auto sheet = QSBlockActionSheet::sheetWithTitle("Open?", "Cancel");
    sheet->addButtonWithTitle("Open", [&] { fromSheet = QSOpenUriManager::openURL(url); });
    sheet->showInView(nullptr);
    QVERIFY(presenter.tapSheetButton("Open"));
    QVERIFY(fromSheet);
    QCOMPARE(opener_->opened.size(), 2);

    // Once the closures are over, the same open is refused again.
    QVERIFY(!QSOpenUriManager::openURL(url));
    QCOMPARE(opener_->opened.size(), 2);
    QCOMPARE(analytics_->events.size(), 1);
}

void TestQSOpenUriManager::refusalReportsSchemeAndHostOnly_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("reported");
    QTest::newRow("user info, port, query, fragment")
        << "https://joe:s3cret@example.com:8443/reset?token=abc#top"
        << "https://example.com:8443/reset?token=abc#top" << "https://example.com";
    QTest::newRow("mail") << "mailto:joe@example.com?subject=Hi" << "mailto:joe@example.com?subject=Hi" << "mailto:";
    QTest::newRow("other scheme") << "file:///etc/passwd" << "file:///etc/passwd" << "file:";
}

void TestQSOpenUriManager::refusalReportsSchemeAndHostOnly()
{
    QFETCH(QString, url);
    QFETCH(QString, logged);
    QFETCH(QString, reported);
    LogCapture log;
    window_->touch();
    clock_->advance(1500);
    QVERIFY(!QSOpenUriManager::openURL(QUrl(url)));
    QCOMPARE(log.errors(), QStringList{refusedOpenPrefix + logged});
    QVERIFY(!log.contains("s3cret"));
    QCOMPARE(analytics_->events.size(), 1);
    QCOMPARE(analytics_->events[0].parameters, (QVariantMap{{"description", reported}}));
}

void TestQSOpenUriManager::onlyAllowedSchemesLeave_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QSOpenUriManager::HandOff>("handOff");
    QTest::addColumn<bool>("opens");
    const auto none = QSOpenUriManager::HandOff::None;
    const auto confirmed = QSOpenUriManager::HandOff::EditionConfirmed;
    QTest::newRow("http") << "http://example.com/" << none << true;
    QTest::newRow("https") << "https://example.com/" << none << true;
    QTest::newRow("HTTPS upper case") << "HTTPS://example.com/" << none << true;
    QTest::newRow("mailto") << "mailto:joe@example.com" << none << true;
    QTest::newRow("http without host") << "http:/path" << none << false;
    QTest::newRow("file") << "file:///etc/passwd" << none << false;
    QTest::newRow("tel") << "tel://123" << none << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << none << false;
    QTest::newRow("ftp") << "ftp://example.com/" << none << false;
    QTest::newRow("own scheme") << "reelcast://open" << none << false;
    QTest::newRow("relative") << "/etc/passwd" << none << false;
    QTest::newRow("paid edition, unconfirmed") << "reelcastpaid://transfer" << none << false;
    QTest::newRow("free edition, unconfirmed") << "reelcastfree://transfer" << none << false;
    QTest::newRow("paid edition, confirmed") << "reelcastpaid://transfer" << confirmed << true;
    QTest::newRow("free edition, confirmed") << "reelcastfree://transfer" << confirmed << true;
    QTest::newRow("file, confirmed hand-off") << "file:///etc/passwd" << confirmed << false;
}

void TestQSOpenUriManager::onlyAllowedSchemesLeave()
{
    QFETCH(QString, url);
    QFETCH(QSOpenUriManager::HandOff, handOff);
    QFETCH(bool, opens);
    LogCapture log;
    UserInitiatedScope scope;
    QCOMPARE(QSOpenUriManager::openURL(QUrl(url), handOff), opens);
    QCOMPARE(opener_->opened.size(), opens ? 1 : 0);
    QCOMPARE(log.errors().size(), opens ? 0 : 1);
    if (!opens)
        QVERIFY2(log.errors()[0].startsWith("refused to open a URL with the scheme"), qPrintable(log.errors()[0]));
    QVERIFY(analytics_->events.isEmpty());
}

void TestQSOpenUriManager::canOpenAsksOnlyForSchemesThatMayLeave()
{
    opener_->handledSchemes << "reelcastpaid" << "tel" << "file";
    QVERIFY(UIApplicationQSExtension::extensionCanOpenURL(QUrl("reelcastpaid://transfer")));
    QVERIFY(!UIApplicationQSExtension::extensionCanOpenURL(QUrl("reelcastfree://transfer")));
    QVERIFY(UIApplicationQSExtension::extensionCanOpenURL(QUrl("https://example.com/")));
    QVERIFY(!UIApplicationQSExtension::extensionCanOpenURL(QUrl("tel://123")));
    QVERIFY(!UIApplicationQSExtension::extensionCanOpenURL(QUrl("file:///tmp")));
    QCOMPARE(opener_->asked.size(), 3);
    QVERIFY(opener_->opened.isEmpty());
}

void TestQSOpenUriManager::affiliateTagging_data()
{
    QTest::addColumn<QString>("campaign");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString app = "https://itunes.apple.com/app/reelcast/id123";
    QTest::newRow("old pieces replaced, id kept")
        << "appReelcast" << app + "?id=5&at=old&ct=older&mt=8" << app + "?id=5&mt=8&at=8q5tzkR&ct=appReelcast";
    QTest::newRow("no query") << "appReelcast" << app << app + "?at=8q5tzkR&ct=appReelcast";
    QTest::newRow("empty query") << "appReelcast" << app + "?" << app + "?&at=8q5tzkR&ct=appReelcast";
    QTest::newRow("no campaign") << QString() << app + "?id=5" << app + "?id=5&at=8q5tzkR&ct=appDefault";
    QTest::newRow("two question marks") << "appReelcast" << app + "?a=1?b=2" << QString();
}

void TestQSOpenUriManager::affiliateTagging()
{
    QFETCH(QString, campaign);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QSOpenUriManager::sharedInstance().setCampaign(campaign);
    const QString tagged = QSOpenUriManager::affilliateStringOrNull(text);
    QCOMPARE(tagged, expected);
    QCOMPARE(tagged.isNull(), expected.isNull());
}

void TestQSOpenUriManager::storeLinksAreTaggedOnOpen_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("opened");
    QTest::newRow("store link") << "https://itunes.apple.com/app/id123?id=5&at=old"
                                << "https://itunes.apple.com/app/id123?id=5&at=8q5tzkR&ct=appReelcast";
    QTest::newRow("store host in capitals") << "http://ITunes.Apple.com/app/id123"
                                            << "http://itunes.apple.com/app/id123?at=8q5tzkR&ct=appReelcast";
    QTest::newRow("store link with two question marks") << "https://itunes.apple.com/a?b?c"
                                                        << "https://itunes.apple.com/a?b?c";
    QTest::newRow("other host") << "https://example.com/app?id=5&at=old" << "https://example.com/app?id=5&at=old";
}

void TestQSOpenUriManager::storeLinksAreTaggedOnOpen()
{
    QFETCH(QString, url);
    QFETCH(QString, opened);
    window_->touch();
    QVERIFY(QSOpenUriManager::openURL(QUrl(url)));
    QCOMPARE(opener_->opened.size(), 1);
    QCOMPARE(opener_->opened[0].toString(QUrl::FullyEncoded), opened);
}

void TestQSOpenUriManager::storeLoadTagsParameters_data()
{
    QTest::addColumn<QString>("campaign");
    QTest::addColumn<QString>("opened");
    QTest::newRow("campaign") << "appReelcast" << storePage + "?id=123&mt=8&at=8q5tzkR&ct=appReelcast";
    QTest::newRow("no campaign drops ct") << QString() << storePage + "?id=123&mt=8&at=8q5tzkR";
}

void TestQSOpenUriManager::storeLoadTagsParameters()
{
    QFETCH(QString, campaign);
    QFETCH(QString, opened);
    QSOpenUriManager::sharedInstance().setCampaign(campaign);
    window_->touch();
    QList<Result> results;
    QSOpenUriManager::loadProductWithParameters({{"id", "123"}, {"at", "other"}, {"ct", "older"}},
                                                [&](Result result, const QString &) { results << result; });
    QCOMPARE(results, QList<Result>{Result::Loaded});
    QCOMPARE(opener_->opened.size(), 1);
    QCOMPARE(opener_->opened[0].toString(QUrl::FullyEncoded), opened);
}

void TestQSOpenUriManager::refusedStoreLoadCompletesWithRefusal()
{
    LogCapture log;
    window_->touch();
    clock_->advance(2000);
    QList<Result> results;
    QSOpenUriManager::loadProductWithParameters({{"id", "123"}},
                                                [&](Result result, const QString &) { results << result; });
    QCOMPARE(results, QList<Result>{Result::Refused});
    QVERIFY(opener_->opened.isEmpty());
    QCOMPARE(log.errors().size(), 1);
    QVERIFY(log.errors()[0].startsWith(refusedStorePrefix));
    QVERIFY(log.errors()[0].contains("123"));
    QCOMPARE(analytics_->events.size(), 1);
    QCOMPARE(analytics_->events[0].name, QString("NonTouchStore2"));
    QCOMPARE(analytics_->events[0].parameters.value("description").toString(),
             log.errors()[0].mid(refusedStorePrefix.size()));
}

void TestQSOpenUriManager::failedStoreLoadReportsFailure()
{
    window_->touch();
    QList<Result> results;
    const auto record = [&](Result result, const QString &) { results << result; };
    QSOpenUriManager::loadProductWithParameters({}, record);
    opener_->openResult = false;
    QSOpenUriManager::loadProductWithParameters({{"id", "123"}}, record);
    QCOMPARE(results, (QList<Result>{Result::Failed, Result::Failed}));
    QCOMPARE(opener_->opened.size(), 1);
}

void TestQSOpenUriManager::logLevelIsShared()
{
    const int before = QSOpenUriManager::logLevel();
    UIApplicationQSOpenUriManager::setLogLevel(3);
    QCOMPARE(QSOpenUriManager::logLevel(), 3);
    QSOpenUriManager::setLogLevel(before);
    QCOMPARE(UIApplicationQSOpenUriManager::logLevel(), before);
}

QTEST_GUILESS_MAIN(TestQSOpenUriManager)
#include "tst_QSOpenUriManager.moc"

/*
 * Checks the web view controller's link policy and its choice of page, using no network beyond a
 * local HTTP server. The static decideLink and translationUrl are checked table-driven with no
 * view at all. The other tests set the site address and language through SettingsStore, call
 * view() to build the view, ask for help or site pages, and compare currentUrl against files in
 * the bundled site folder. Alerts go to a RecordingAlertPresenter so they can be counted and read,
 * and init and cleanup give each test a fresh data root, settings and a resource root pointed at
 * the build's site files. screenshots saves every bundled page at phone and tablet sizes.
 */
#include "foundation/NSNotificationCenterQS.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/ui/WebView.h"
#include "screens/WebViewController.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/RecordingAlertPresenter.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using Action = NoInterfaceWebViewController::LinkAction;
// Lets LinkAction be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(NoInterfaceWebViewController::LinkAction)

namespace {
// Ends in a slash, so paths are appended to it directly, as translationAddress does.
const QString Site = QStringLiteral("https://www.reelcast-maker.example/");

QString siteFolder()
{
    // REELCAST_SITE_ROOT is a string macro given at build time, joined to the folder name by
    // literal concatenation.
    return QStringLiteral(REELCAST_SITE_ROOT "/Reelcast_Site");
}

// Shows the widget at the given size, lets layout run, makes the screenshot folder if needed, and
// fails the test when the PNG cannot be written.
void saveScreenshot(QWidget *view, const QString &name, const QSize &size)
{
    view->resize(size);
    view->show();
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral(REELCAST_SCREENSHOT_DIR));
    QVERIFY(view->grab().save(QStringLiteral(REELCAST_SCREENSHOT_DIR "/%1.png").arg(name)));
}
} // namespace

class TestWebViewController : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void linkRule_data();
    void linkRule();
    void translationAddress_data();
    void translationAddress();
    void englishHelpPageIsTheBundledCopy();
    void withoutSiteEveryPageIsBundledAndNothingIsFetched();
    void failedTranslatedPageFallsBackToBundledCopy();
    void failedPageWithoutBackupAlerts();
    void pageChosenBeforeTheViewWaitsForIt();
    void setupLinkFollowedFromKeyboardPostsItsNotification();
    void blockedLinkOffersTheBrowserOnlyForWebAddresses();
    void screenshots();

private:
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<RecordingAlertPresenter> alerts_;
};

void TestWebViewController::init()
{
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    alerts_ = std::make_unique<RecordingAlertPresenter>();
    NoInterfaceWebViewController::setResourceRootForTesting(QStringLiteral(REELCAST_SITE_ROOT));
    // English is the preferred language unless a test sets another, so pages default to their
    // English bundled copies.
    SettingsStore::standard().setObject(QVariantList{QStringLiteral("en")}, QStringLiteral("AppleLanguages"));
}

void TestWebViewController::cleanup()
{
    // The shared controller is reset and the resource root cleared with an empty string, so the
    // next test starts without either.
    WebViewController::resetForTesting();
    NoInterfaceWebViewController::setResourceRootForTesting({});
    alerts_.reset();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void TestWebViewController::linkRule_data()
{
    // The URL scheme is matched in any case and the notification name comes out lower-cased;
    // commands not on the list are refused. The maker's domain loads for the host itself and its
    // subdomains, but when it sits inside another host or is only the end of a longer name, the
    // decision is Ask. A file inside the help folder loads, one reached through "/.." out of it is
    // refused, and some schemes stay refused with safeMode off.
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("safeMode");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("notification");
    // A file URL inside the bundled site folder and one that climbs out of it through "..".
    const QString inSite = QUrl::fromLocalFile(siteFolder() + "/help.htm").toString();
    const QString escaping = QUrl::fromLocalFile(siteFolder() + "/../main.cpp").toString();
    QTest::newRow("set-up link in capitals") << "quellmoor://QS_SetupHelper" << true << Action::Notify << "qs_setuphelper";
    QTest::newRow("app scheme in capitals") << "QUELLMOOR://qs_setuphelper" << true << Action::Notify << "qs_setuphelper";
    QTest::newRow("unlisted command") << "quellmoor://QS_DeleteEverything" << true << Action::Refuse << "";
    QTest::newRow("mail") << "mailto:help@reelcast-maker.example" << true << Action::OpenOutside << "";
    QTest::newRow("store over http") << "http://itunes.apple.com/app/id1" << true << Action::OpenOutside << "";
    QTest::newRow("store over https: trusted domain") << "https://itunes.apple.com/app/id1" << true << Action::Load << "";
    QTest::newRow("maker's site") << "https://reelcast-maker.example/help" << true << Action::Load << "";
    QTest::newRow("maker's subdomain") << "https://www.reelcast-maker.example/x" << true << Action::Load << "";
    QTest::newRow("maker's domain inside another") << "https://reelcast-maker.example.evil.net/" << true << Action::Ask << "";
    QTest::newRow("maker's domain as a tail") << "https://evilreelcast-maker.example/" << true << Action::Ask << "";
    QTest::newRow("translation service") << "https://translate.google.com/translate?u=x" << true << Action::Load << "";
    QTest::newRow("search results prefix") << "https://www.google.com/cse?q=film" << true << Action::Load << "";
    QTest::newRow("video embed prefix") << "http://www.youtube.com/embed/abc" << true << Action::Load << "";
    QTest::newRow("video page") << "https://www.youtube.com/watch?v=1" << true << Action::Ask << "";
    QTest::newRow("about blank") << "about:blank" << true << Action::Load << "";
    QTest::newRow("safe mode off") << "https://other.example/" << false << Action::Load << "";
    QTest::newRow("safe mode off keeps mail") << "mailto:a@b.example" << false << Action::OpenOutside << "";
    QTest::newRow("ftp") << "ftp://other.example/file" << true << Action::Refuse << "";
    QTest::newRow("ftp, safe mode off") << "ftp://other.example/file" << false << Action::Refuse << "";
    QTest::newRow("script") << "javascript:alert(1)" << false << Action::Refuse << "";
    QTest::newRow("own help page") << inSite << true << Action::Load << "";
    QTest::newRow("file outside the help folder") << escaping << true << Action::Refuse << "";
    QTest::newRow("system file") << "file:///etc/passwd" << false << Action::Refuse << "";
}

void TestWebViewController::linkRule()
{
    QFETCH(QString, url);
    QFETCH(bool, safeMode);
    QFETCH(Action, action);
    QFETCH(QString, notification);
    // Set for every row, so the maker's domain is known when the rule is decided.
    SettingsStore::standard().setString(Site, NoInterfaceWebViewController::SiteAddressKey);
    const auto decision = NoInterfaceWebViewController::decideLink(QUrl(url), safeMode);
    QCOMPARE(int(decision.action), int(action));
    QCOMPARE(decision.notification, notification);
    // Every Ask decision must also allow the link to be opened outside.
    if (action == Action::Ask)
        QVERIFY(decision.mayOpenOutside);
}

void TestWebViewController::translationAddress_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    // French gives the full translation address, with hl and tl set to the language, sl to en, and
    // the page percent-encoded in u; English, British English included, gives an empty URL, whose
    // string is empty.
    QTest::newRow("French") << "fr"
                            << "https://translate.google.com/translate?hl=fr&sl=en&tl=fr&u=https%3A%2F%2Fwww.reelcast-"
                               "maker.example%2FMobileHelp%2FReelcast_Site%2Fhelp.htm";
    QTest::newRow("English") << "en" << "";
    QTest::newRow("British English") << "en-GB" << "";
}

void TestWebViewController::translationAddress()
{
    QFETCH(QString, language);
    QFETCH(QString, expected);
    const QString page = Site + "MobileHelp/Reelcast_Site/help.htm";
    QCOMPARE(NoInterfaceWebViewController::translationUrl(page, language).toString(QUrl::FullyEncoded), expected);
}

void TestWebViewController::englishHelpPageIsTheBundledCopy()
{
    SettingsStore::standard().setString(Site, NoInterfaceWebViewController::SiteAddressKey);
    WebViewController &web = WebViewController::sharedInstance();
    // view() builds the view first, so the page request below is loaded at once rather than
    // waiting.
    web.view();
    web.showHelpPage("help");
    // With English and a site address set, "help" still opens the bundled file, not the site's
    // copy.
    QCOMPARE(web.currentUrl(), QUrl::fromLocalFile(siteFolder() + "/help.htm"));
    QVERIFY(web.actualWebView()->pageTitle().contains("Reelcast help"));
}

// No site address is set here, so even with French chosen no page is fetched.
void TestWebViewController::withoutSiteEveryPageIsBundledAndNothingIsFetched()
{
    SettingsStore::standard().setObject(QVariantList{QStringLiteral("fr")}, QStringLiteral("AppleLanguages"));
    WebViewController &web = WebViewController::sharedInstance();
    web.view();
    web.showHelpPage("noConnection");
    QCOMPARE(web.currentUrl(), QUrl::fromLocalFile(siteFolder() + "/noConnection.htm"));
    web.showHelpPage("someOtherName");
    // A help name with no bundled file falls back to unavailable.htm, and so does the forum site
    // page; facebook has its own bundled copy.
    QCOMPARE(web.currentUrl(), QUrl::fromLocalFile(siteFolder() + "/unavailable.htm"));
    web.showSitePage("forum");
    QCOMPARE(web.currentUrl(), QUrl::fromLocalFile(siteFolder() + "/unavailable.htm"));
    web.showSitePage("facebook");
    QCOMPARE(web.currentUrl(), QUrl::fromLocalFile(siteFolder() + "/facebook.htm"));
    QVERIFY(alerts_->alertShows.isEmpty());
}

void TestWebViewController::failedTranslatedPageFallsBackToBundledCopy()
{
    // The translation service on loopback speaks plain http only, so the https fetch fails; the
    // bundled copy is shown instead.
    LocalHttpServer server;
    SettingsStore::standard().setString(Site, NoInterfaceWebViewController::SiteAddressKey);
    SettingsStore::standard().setObject(QVariantList{QStringLiteral("fr")}, QStringLiteral("AppleLanguages"));
    // Plain http on loopback: the loader asks over https, which this server cannot speak.
    SettingsStore::standard().setString(QStringLiteral("127.0.0.1:%1").arg(server.url().port()),
                                        NoInterfaceWebViewController::TranslationHostKey);
    LogCapture log;
    WebViewController &web = WebViewController::sharedInstance();
    web.view();
    // The spy's first argument is the URL that failed, which shows the translation fetch really
    // went to the loopback host.
    QSignalSpy failed(&web, &NoInterfaceWebViewController::pageFailed);
    web.showHelpPage("help");
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 30000);
    QCOMPARE(failed.first().first().toUrl().host(), QString("127.0.0.1"));
    // After the failure the bundled English copy is shown, with no alert and only a log line.
    QCOMPARE(web.currentUrl(), QUrl::fromLocalFile(siteFolder() + "/help.htm"));
    QVERIFY(alerts_->alertShows.isEmpty());
    QVERIFY(log.contains("web did fail load"));
}

void TestWebViewController::failedPageWithoutBackupAlerts()
{
    LocalHttpServer server;
    // An https site address aimed at a plain http server, so fetching the forum page fails.
    SettingsStore::standard().setString(QStringLiteral("https://127.0.0.1:%1/").arg(server.url().port()),
                                        NoInterfaceWebViewController::SiteAddressKey);
    WebViewController &web = WebViewController::sharedInstance();
    web.view();
    QSignalSpy failed(&web, &NoInterfaceWebViewController::pageFailed);
    web.showSitePage("forum");
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 30000);
    // The forum page has no bundled copy to fall back on, so exactly one alert with a single Ok is
    // raised.
    QCOMPARE(alerts_->alertShows.size(), 1);
    QCOMPARE(alerts_->alertShows[0].title, QString("Error loading page."));
    QCOMPARE(alerts_->alertShows[0].message, QString("Sorry, we weren't able to load the requested page."));
    QCOMPARE(alerts_->alertShows[0].buttonTitles, QStringList{"Ok"});
}

void TestWebViewController::pageChosenBeforeTheViewWaitsForIt()
{
    // A local instance, not the shared one, so its state is separate from sharedInstance().
    WebViewController web;
    // Before the view exists the page is only kept in urlToLoad, and nothing is current yet.
    web.loadFromResource("credit", "htm", "Reelcast_Site");
    QCOMPARE(web.urlToLoad(), QUrl::fromLocalFile(siteFolder() + "/credit.htm"));
    QVERIFY(web.currentUrl().isEmpty());
    web.view(); // the view loads: the page waiting is shown
    QVERIFY(web.urlToLoad().isEmpty());
    QCOMPARE(web.currentUrl(), QUrl::fromLocalFile(siteFolder() + "/credit.htm"));
}

void TestWebViewController::setupLinkFollowedFromKeyboardPostsItsNotification()
{
    WebViewController &web = WebViewController::sharedInstance();
    QWidget *view = web.view();
    view->resize(375, 667);
    view->show();
    // The HTML holds only the set-up link, loaded with the site folder as its resource base.
    web.loadHTMLString("<p><a href=\"quellmoor://QS_SetupHelper\">Set up</a></p>", "Reelcast_Site");
    QObject observer;
    int posted = 0;
    // The observer checks that the controller itself is the notification's object, and counts each
    // post.
    NSNotificationCenterQS::addObserver(&observer, "qs_setuphelper", [&](const Notification &n) {
        QCOMPARE(n.object.data(), static_cast<QObject *>(&web));
        ++posted;
    });
    WebView *page = web.actualWebView();
    page->setFocus();
    // Tab moves focus onto the one link, and Return follows it.
    QTest::keyClick(page, Qt::Key_Tab);
    QTest::keyClick(page, Qt::Key_Return);
    QTRY_COMPARE(posted, 1);
    // Following the command link posts its notification without leaving the local page.
    QVERIFY(web.currentUrl().isLocalFile()); // the page stays
}

void TestWebViewController::blockedLinkOffersTheBrowserOnlyForWebAddresses()
{
    LogCapture log;
    WebViewController web;
    web.view();
    // Blocked with one alert offering the browser; the message and the log show the URL
    // lower-cased, "/Path" read as "/path", with the host after the dashes.
    QVERIFY(!web.shouldStartLoad(QUrl("https://reelcast-maker.example.evil.net/Path")));
    QCOMPARE(alerts_->alertShows.size(), 1);
    QCOMPARE(alerts_->alertShows[0].title, QString("This link cannot be opened in this application"));
    QCOMPARE(alerts_->alertShows[0].message, QString("https://reelcast-maker.example.evil.net/path"));
    QCOMPARE(alerts_->alertShows[0].buttonTitles, (QStringList{"Cancel", "Open in Safari"}));
    QVERIFY(log.errors().contains("wouldBlock: https://reelcast-maker.example.evil.net/path   -- "
                                  "reelcast-maker.example.evil.net"));
    // An ftp link is refused too, but the alert count stays at 1, so the browser is offered for
    // web addresses only.
    QVERIFY(!web.shouldStartLoad(QUrl("ftp://other.example/")));
    QCOMPARE(alerts_->alertShows.size(), 1);
}

void TestWebViewController::screenshots()
{
    WebViewController &web = WebViewController::sharedInstance();
    QWidget *view = web.view();
    // Every page the application brings.
    for (const QString &file : QDir(siteFolder()).entryList({QStringLiteral("*.htm")}, QDir::Files)) {
        const QString page = QFileInfo(file).completeBaseName();
        web.loadFromResource(page, "htm", "Reelcast_Site");
        // The loaded URL must be that same file, so each page maps to its own bundled copy.
        QCOMPARE(web.currentUrl(), QUrl::fromLocalFile(siteFolder() + "/" + file));
        saveScreenshot(view, "WebViewController-" + page + "-phone", QSize(375, 667));
        saveScreenshot(view, "WebViewController-" + page + "-tablet", QSize(1024, 768));
    }
}

// QTEST_MAIN supplies main(), and the .moc include is needed for the Q_OBJECT class declared in
// this file.
QTEST_MAIN(TestWebViewController)
#include "tst_WebViewController.moc"

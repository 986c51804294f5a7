/*
 * Tests UIDeviceQS's app facts, feedback text, WiFi address, device class and store-page opening
 * against fakes. FakeClock, FakeLastTouch, FakeNetworkInterfaces, the recording URL opener and the
 * analytics reporter stand in for the real sources while they live. Bundle values, the
 * DeviceProfile and QSOpenUriManager keep what a test sets, so cleanup resets all three after each
 * test. In these tests a store open goes through after a recent touch or inside a
 * UserInitiatedScope. Otherwise nothing opens and an analytics event is reported instead.
 */
#include "foundation/NSDateQS.h"
#include "foundation/QSOpenUriManager.h"
#include "foundation/UIDeviceQS.h"
#include "platform/AppBundle.h"
#include "platform/DeviceProfile.h"
#include "platform/UserInitiatedScope.h"
#include "support/FakeClock.h"
#include "support/FakeLastTouch.h"
#include "support/FakeNetworkInterfaces.h"
#include "support/RecordingAnalyticsReporter.h"
#include "support/RecordingUrlOpener.h"

#include <QTest>

namespace {
const QString storePage = QStringLiteral("https://itunes.apple.com/WebObjects/MZStore.woa/wa/viewSoftware");

// Builds an entry named name that carries the given addresses. Its three flags are the same for
// every entry this helper makes.
NetworkInterfaceEntry lan(const QString &name, const QStringList &addresses)
{
    NetworkInterfaceEntry entry{name, true, true, false, {}};
    for (const QString &address : addresses)
        entry.addresses << QHostAddress(address);
    return entry;
}
} // namespace

class TestUIDeviceQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void appNameAndVersionFromTheBundle();
    void appInfoText_data();
    void appInfoText();
    void wifiAddress();
    void deviceClassAndScreen_data();
    void deviceClassAndScreen();
    void systemFacts();
    void storePageOpensTaggedThroughTheGuard();
    void storeSheetLoadOpensTheTaggedPage();
    void failedStoreSheetLoadFallsBackToThePage();
    void refusedStoreSheetLoadOpensNothing();
};

void TestUIDeviceQS::cleanup()
{
    AppBundle::resetForTesting();
    DeviceProfile::resetForTesting();
    QSOpenUriManager::resetForTesting();
}

void TestUIDeviceQS::appNameAndVersionFromTheBundle()
{
    QCOMPARE(UIDeviceQS::appName(), QString("Reelcast"));
    // With the bundle untouched, the version uses REELCAST_VERSION as both the short version and
    // the build, in the form "short (build)".
    QCOMPARE(UIDeviceQS::appVersion(), QString(REELCAST_VERSION " (" REELCAST_VERSION ")"));
    // Once the display name is cleared, appName falls back to CFBundleName. The version then reads
    // "2.5 (250)", built from the short version and the build number.
    AppBundle::setInfoValueForTesting("CFBundleDisplayName", QVariant());
    AppBundle::setInfoValueForTesting("CFBundleName", "Reelcast Name");
    AppBundle::setInfoValueForTesting("CFBundleShortVersionString", "2.5");
    AppBundle::setInfoValueForTesting("CFBundleVersion", "250");
    QCOMPARE(UIDeviceQS::appName(), QString("Reelcast Name"));
    QCOMPARE(UIDeviceQS::appVersion(), QString("2.5 (250)"));
}

void TestUIDeviceQS::appInfoText_data()
{
    QTest::addColumn<QString>("feedbackName");
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no extras") << QString() << QVariantMap()
                               << QStringList{"App : Reelcast", "Device : Test model", "Feedback date : %date",
                                              "Version : 2.5 (250)", "iOS Version : Test OS 1.0"};
    // Lines come out sorted by key, uppercase before lowercase, fixed lines included. "Helper
    // version" lands between "Feedback date" and "Version", and "movies" comes after "iOS
    // Version". The caller's Version replaces the bundle's.
    QTest::newRow("caller's Version wins, extras in key order")
        << QString() << QVariantMap{{"Version", "9.9 (99)"}, {"Helper version", "3.2"}, {"movies", qint64(12)}}
        << QStringList{"App : Reelcast",          "Device : Test model",  "Feedback date : %date",
                       "Helper version : 3.2",    "Version : 9.9 (99)",   "iOS Version : Test OS 1.0",
                       "movies : 12"};
    // A FeedbackName bundle value replaces the app name on the App line.
    QTest::newRow("feedback name") << "Reelcast Feedback" << QVariantMap()
                                   << QStringList{"App : Reelcast Feedback", "Device : Test model",
                                                  "Feedback date : %date", "Version : 2.5 (250)",
                                                  "iOS Version : Test OS 1.0"};
}

void TestUIDeviceQS::appInfoText()
{
    QFETCH(QString, feedbackName);
    QFETCH(QVariantMap, extra);
    QFETCH(QStringList, lines);
    FakeClock clock;
    AppBundle::setInfoValueForTesting("CFBundleShortVersionString", "2.5");
    AppBundle::setInfoValueForTesting("CFBundleVersion", "250");
    if (!feedbackName.isNull())
        AppBundle::setInfoValueForTesting("FeedbackName", feedbackName);
    DeviceProfile::sharedInstance().setModel("Test model");
    DeviceProfile::sharedInstance().setSystemVersion("Test OS 1.0");

    QString expected = "----App info. Please leave----\n";
    // The date placeholder is filled from the fake clock, so the expected text matches the time
    // the clock holds.
    for (const QString &line : lines)
        expected += QString(line).replace("%date", NSDateQS::shortDateTimeDescription(clock.now())) + "\n";
    expected += "-------------------------------------";
    QCOMPARE(UIDeviceQS::appInfo(extra), expected);
    // The footer is 37 dashes, following the newline after the last line.
    QVERIFY(expected.endsWith("\n" + QString(37, '-')));
}

void TestUIDeviceQS::wifiAddress()
{
    FakeNetworkInterfaces interfaces;
    // With no interfaces the address is a null string, and the description says so in words.
    QCOMPARE(UIDeviceQS::wifiIPOrNull(), QString());
    QCOMPARE(UIDeviceQS::wifiIPDescription(), QString("No WiFi IP address"));
    interfaces.list = {lan("eth0", {"fe80::1", "192.168.1.20", "192.168.1.21"})};
    QCOMPARE(UIDeviceQS::wifiIPOrNull(), QString("192.168.1.21"));
    QCOMPARE(UIDeviceQS::wifiIPDescription(), QString("192.168.1.21"));
}

void TestUIDeviceQS::deviceClassAndScreen_data()
{
    QTest::addColumn<DeviceProfile::Idiom>("idiom");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("ipad");
    QTest::addColumn<bool>("tall");
    QTest::addColumn<bool>("retina");
    QTest::addColumn<bool>("tvOut");
    using I = DeviceProfile::Idiom;
    QTest::newRow("small phone") << I::Phone << QSize(320, 480) << 1.0 << false << false << false << false;
    // The rows treat a 568-point side as tall in either orientation but a 736-point phone as not
    // tall. Scales 2 and 3 count as retina and scale 1 does not.
    QTest::newRow("tall phone, portrait") << I::Phone << QSize(320, 568) << 2.0 << false << true << true << true;
    QTest::newRow("tall phone, landscape") << I::Phone << QSize(568, 320) << 2.0 << false << true << true << true;
    QTest::newRow("big phone, scale 3") << I::Phone << QSize(414, 736) << 3.0 << false << false << true << false;
    QTest::newRow("tablet") << I::Tablet << QSize(1024, 768) << 1.0 << true << false << false << true;
}

void TestUIDeviceQS::deviceClassAndScreen()
{
    QFETCH(DeviceProfile::Idiom, idiom);
    QFETCH(QSize, size);
    QFETCH(double, scale);
    DeviceProfile &device = DeviceProfile::sharedInstance();
    device.setIdiom(idiom);
    device.setScreenSize(size);
    device.setScreenScale(scale);
    QTEST(UIDeviceQS::isIpad(), "ipad");
    QTEST(UIDeviceQS::isTallPhone(), "tall");
    QTEST(UIDeviceQS::deviceHasRetinaDisplay(), "retina");
    QTEST(UIDeviceQS::supportsTVOut(), "tvOut");
}

void TestUIDeviceQS::systemFacts()
{
    RecordingUrlOpener opener;
    opener.handledSchemes << "tel";
    QVERIFY(UIDeviceQS::isIOS5Plus() && UIDeviceQS::isIOS6Plus() && UIDeviceQS::isIOS7Plus() && UIDeviceQS::isIOS8Plus());
    QVERIFY(UIDeviceQS::supportsMultitasking());
    // "tel" never leaves the application, whatever the desktop could handle.
    QVERIFY(!UIDeviceQS::supportsTelephony());
}

void TestUIDeviceQS::storePageOpensTaggedThroughTheGuard()
{
    FakeClock clock;
    FakeLastTouch window;
    RecordingUrlOpener opener;
    RecordingAnalyticsReporter analytics;
    QSOpenUriManager::startManaging().setCampaign("appReelcast");
    // The plain store URL carries only the id and mt=8.
    QCOMPARE(UIDeviceQS::storePageURL("123").toString(QUrl::FullyEncoded), storePage + "?id=123&mt=8");

    // A fresh touch lets the open through, and the opened URL gains the fixed at parameter and the
    // campaign as ct.
    window.touch();
    UIDeviceQS::downloadAppById("123");
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(opener.opened[0].toString(QUrl::FullyEncoded), storePage + "?id=123&mt=8&at=8q5tzkR&ct=appReelcast");

    // After 3000 on the fake clock with no new touch, the open is refused. Nothing more is opened,
    // and one NonTouchOpen2 event is reported instead.
    clock.advance(3000);
    UIDeviceQS::internalDownloadAppById("123");
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(analytics.events.size(), 1);
    QCOMPARE(analytics.events[0].name, QString("NonTouchOpen2"));
}

void TestUIDeviceQS::storeSheetLoadOpensTheTaggedPage()
{
    RecordingUrlOpener opener;
    QSOpenUriManager::startManaging().setCampaign("appReelcast");
    UserInitiatedScope scope;
    // With a null second argument inside a UserInitiatedScope, the tagged store page is opened
    // once.
    UIDeviceQS::downloadAppById("123", nullptr);
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(opener.opened[0].toString(QUrl::FullyEncoded), storePage + "?id=123&mt=8&at=8q5tzkR&ct=appReelcast");
}

void TestUIDeviceQS::failedStoreSheetLoadFallsBackToThePage()
{
    RecordingUrlOpener opener;
    opener.openResult = false;
    QSOpenUriManager::startManaging().setCampaign("appReelcast");
    UserInitiatedScope scope;
    // The failed first open logs this warning naming the id, and QTest fails the test if the
    // warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error unable to open .* with User Info .*123.*\\.$"));
    UIDeviceQS::downloadAppById("123", nullptr);
    // The first open fails, so a second open goes to the tagged store page.
    QCOMPARE(opener.opened.size(), 2);
    QCOMPARE(opener.opened[1].toString(QUrl::FullyEncoded), storePage + "?id=123&mt=8&at=8q5tzkR&ct=appReelcast");
}

void TestUIDeviceQS::refusedStoreSheetLoadOpensNothing()
{
    RecordingUrlOpener opener;
    RecordingAnalyticsReporter analytics;
    // Without a touch or a UserInitiatedScope nothing opens, and the refusal is reported as
    // NonTouchStore2.
    UIDeviceQS::downloadAppById("123", nullptr);
    QVERIFY(opener.opened.isEmpty());
    QCOMPARE(analytics.events.size(), 1);
    QCOMPARE(analytics.events[0].name, QString("NonTouchStore2"));
}

QTEST_GUILESS_MAIN(TestUIDeviceQS)
#include "tst_UIDeviceQS.moc"

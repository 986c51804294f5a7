#include "foundation/QSCloudDefaults.h"
#include "foundation/NSNotificationCenterQS.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/SettingsStore.h"
#include "screens/player/GesturesViewController.h"
#include "screens/AppController.h"
#include "support/FakeScheduler.h"
#include "support/LogCapture.h"
#include "support/RecordingAppServices.h"
#include "support/TempDataRoot.h"
#include "analytics/QSAnalytics.h"
#include "library/downloads/LocalNotificationService.h"
#include "screens/RatingPrompt.h"

#include <QFile>
#include <QSet>
#include <QTest>
#include <memory>

class TestAppController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void registersStandardDefaults_data();
    void registersStandardDefaults();
    void registersSyncedDefaults_data();
    void registersSyncedDefaults();
    void defaultsAreNotPersisted();
    void storesDefaultGesturesWhenNoneStored();
    void keepsStoredGestures();
    void launchRunsItsStepsInOrder();
    void becomeActiveResignAndBackground();
    void foregroundRules_data();
    void foregroundRules();
    void urlDispatch_data();
    void urlDispatch();
    void confirmedLinksActOnlyAfterYes_data();
    void confirmedLinksActOnlyAfterYes();
    void desktopEntryRegistersTheSchemesTaken();
    void loggedUrlCarriesNoCredentials();
    void localNotificationsBannerOnlyWhileActive();
    void backgroundWorkPassedOn();
    void ratingPromptAfterThreeSuccessfulMovies();
    void corvaneSetup();

private:
    void resetStores();
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeScheduler> scheduler_;
};

void TestAppController::resetStores()
{
    QSCloudDefaults::resetForTesting();
    CloudKeyValueStore::resetDefaultForTesting();
    SettingsStore::resetSharedForTesting();
}

void TestAppController::init()
{
    root_ = std::make_unique<TempDataRoot>();
    clock_ = std::make_unique<FakeClock>();
    scheduler_ = std::make_unique<FakeScheduler>(*clock_);
    resetStores();
}

void TestAppController::cleanup()
{
    resetStores();
    scheduler_.reset();
    clock_.reset();
    root_.reset();
}

void TestAppController::registersStandardDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("aspect") << "QSAspectRatio" << QVariant(qint64(1));
    QTest::newRow("simple settings") << "QSSimpleSettingsChoice" << QVariant(qint64(1));
    QTest::newRow("local folder with vlc") << "QSForceLocalFolderMovieToUseVLC" << QVariant(true);
    QTest::newRow("tv out") << "QSEnableTvOut" << QVariant(false);
}

void TestAppController::registersStandardDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    AppController::initialize();
    const QVariant value = SettingsStore::standard().objectForKey(key);
    QCOMPARE(value.typeId(), expected.typeId());
    QCOMPARE(value, expected);
}

void TestAppController::registersSyncedDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("save passwords") << "QSSavePasswords" << QVariant(true);
    QTest::newRow("recents") << "QSShowRecents" << QVariant(true);
    QTest::newRow("platform aspect") << "QSAVAspectRatio" << QVariant(QStringLiteral("AVLayerVideoGravityResizeAspect"));
    QTest::newRow("pause on close") << "QSPauseOnClose" << QVariant(true);
    QTest::newRow("vlc aspect") << "QSVLCAspectRatio" << QVariant(QStringLiteral("DEFAULT"));
}

void TestAppController::registersSyncedDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    AppController::initialize();
    QCOMPARE(QSCloudDefaults::defaultForKey(key), expected);
    QCOMPARE(QSCloudDefaults::objectForKey(key, false), expected); // through the registration layer
    // A default is not a stored value: nothing reaches the cloud for it.
    QVERIFY(!CloudKeyValueStore::defaultStore().objectForKey(QSCloudDefaults::cloudKey(key)).isValid());
}

void TestAppController::defaultsAreNotPersisted()
{
    AppController::initialize();
    SettingsStore::standard().synchronize();
    resetStores();
    QVERIFY(!SettingsStore::standard().objectForKey(QStringLiteral("QSEnableTvOut")).isValid());
    QVERIFY(!QSCloudDefaults::objectForKey(QStringLiteral("QSShowRecents")).isValid());
}

void TestAppController::storesDefaultGesturesWhenNoneStored()
{
    QStringList posted;
    QObject owner;
    NSNotificationCenterQS::addObserverOwnedBy(&owner, QStringLiteral("QSGestureActions"),
                                               [&](const Notification &n) { posted << n.name; });
    AppController::initialize();
    QCOMPARE(posted, QStringList{QStringLiteral("QSGestureActions")});
    const QVariantMap stored = QSCloudDefaults::objectForKey(QStringLiteral("QSGestureActions")).toMap();
    QCOMPARE(stored.size(), 13);
    QCOMPARE(GesturesViewController::actionForGesture(GesturesViewController::Tap), 2);
    QCOMPARE(GesturesViewController::actionForGesture(GesturesViewController::TwoFingerSwipeRight), 113);
    QCOMPARE(GesturesViewController::actionForGesture(GesturesViewController::ThreeFingerSwipeRight), 0);
    // The map travels to the user's other devices.
    QVERIFY(CloudKeyValueStore::defaultStore()
                .objectForKey(QSCloudDefaults::cloudKey(QStringLiteral("QSGestureActions")))
                .isValid());
}

void TestAppController::keepsStoredGestures()
{
    const QVariantMap mine{{QStringLiteral("1"), qint64(3)}};
    QSCloudDefaults::setObject(mine, QStringLiteral("QSGestureActions"));
    AppController::initialize();
    QCOMPARE(QSCloudDefaults::objectForKey(QStringLiteral("QSGestureActions")).toMap(), mine);
    QCOMPARE(GesturesViewController::actionForGesture(GesturesViewController::Tap), 3);
    QCOMPARE(GesturesViewController::actionForGesture(GesturesViewController::DoubleTap), 0);
}

void TestAppController::launchRunsItsStepsInOrder()
{
    RecordingAppServices services;
    AppController controller(services);
    QVERIFY(controller.didFinishLaunching());
    const QStringList expected{
        "applyAppearance",
        "configureLogging 1",
        "createKeyWindow",
        "installDrawerRoot",
        "showKeyWindow",
        "synchronizeStandardSettings",
        "startAnalyticsSession " + QString::fromLatin1(QSAnalytics::BuiltInApiKey),
        "startWebAnalyticsSession " + QString::fromLatin1(QSAnalytics::BuiltInTrackingId),
        "startCrashReporting",
        "startOpenUriManager appReelcast",
        "setUpGroupDefaults group.QuellmoorSoftware.ReelcastGroup",
    };
    QCOMPARE(services.calls, expected);
    QCOMPARE(RatingPrompt::uses(), qint64(1)); // the launch was reported

    // The video adverts are prepared 1.0 s later, on the main queue.
    scheduler_->advance(999);
    QCOMPARE(services.calls, expected);
    scheduler_->advance(1);
    QCOMPARE(services.calls, expected + QStringList{"prepareVideos"});

    // Web pages' set-up links reach the drawer root's set-up screen.
    services.calls.clear();
    NSNotificationCenterQS::postNotificationName("qs_setuphelper", nullptr);
    QCOMPARE(services.calls, QStringList{"showSetup"});
}

void TestAppController::becomeActiveResignAndBackground()
{
    RecordingAppServices services;
    AppController controller(services);
    controller.didBecomeActive();
    QCOMPARE(services.calls,
             (QStringList{"restartDownloads", "logAppLaunched", "startCloudSync", "showLaunchMessage"}));
    QVERIFY(controller.isActive());

    services.calls.clear();
    controller.willResignActive();
    QCOMPARE(services.calls, (QStringList{"saveRemotes", "setCopyManagerPaused NO", "emptyInbox"}));
    QCOMPARE(SettingsStore::standard().objectForKey("QSDateAppWentToBackground").toDateTime(), clock_->now());
    QVERIFY(!controller.isActive());

    services.calls.clear();
    controller.didEnterBackground();
    QCOMPARE(services.calls, QStringList{"stopCloudSync"});
    services.calls.clear();
    controller.willTerminate();
    QVERIFY(services.calls.isEmpty());
}

void TestAppController::foregroundRules_data()
{
    QTest::addColumn<bool>("savePasswords");
    QTest::addColumn<bool>("requireTouchId");
    QTest::addColumn<bool>("dated");
    QTest::addColumn<qint64>("awayMs");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("stops");
    const QStringList none;
    QTest::newRow("no stored date") << false << true << false << qint64(7'200'000) << none << 0;
    QTest::newRow("60 s: digests kept") << false << false << true << qint64(60'000) << none << 0;
    QTest::newRow("61 s: digests wiped") << false << false << true << qint64(61'000) << QStringList{"wipePasswords"} << 0;
    QTest::newRow("61 s, passwords saved") << true << false << true << qint64(61'000) << none << 0;
    QTest::newRow("3600 s with unlock") << true << true << true << qint64(3'600'000) << none << 0;
    QTest::newRow("3601 s with unlock") << true << true << true << qint64(3'601'000) << QStringList{"showRemotesList"} << 1;
    QTest::newRow("3601 s without unlock") << true << false << true << qint64(3'601'000) << none << 0;
    QTest::newRow("3601 s, both rules") << false << true << true << qint64(3'601'000)
                                        << QStringList{"wipePasswords", "showRemotesList"} << 1;
}

void TestAppController::foregroundRules()
{
    QFETCH(bool, savePasswords);
    QFETCH(bool, requireTouchId);
    QFETCH(bool, dated);
    QFETCH(qint64, awayMs);
    QFETCH(QStringList, expected);
    QFETCH(int, stops);
    AppController::initialize();
    QSCloudDefaults::setBool(savePasswords, "QSSavePasswords");
    SettingsStore::standard().setBool(requireTouchId, "QSRequireTouchIdAuth");
    RecordingAppServices services;
    AppController controller(services);
    controller.didBecomeActive();
    controller.willResignActive();
    controller.didEnterBackground();
    if (!dated)
        SettingsStore::standard().removeObject("QSDateAppWentToBackground");
    clock_->advance(awayMs);

    int stopsPosted = 0;
    QObject observer;
    NSNotificationCenterQS::addObserver(&observer, "QSNotifRequestStopMoviePlayback", [&](const Notification &n) {
        QCOMPARE(n.object.data(), static_cast<QObject *>(&controller));
        ++stopsPosted;
    });
    services.calls.clear();
    controller.willEnterForeground();
    QCOMPARE(services.calls, expected);
    QCOMPARE(stopsPosted, stops);
}

void TestAppController::urlDispatch_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("dropboxTakes");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("own scheme in capitals") << "REELCAST://open" << false << QStringList{};
    QTest::newRow("own scheme") << "reelcast:" << false << QStringList{};
    QTest::newRow("dropbox callback") << "db-abc123://1/connect?x=1" << true << QStringList{};
    QTest::newRow("debug link asks first") << "reelcastdebug://set?name=Ann&email=a@b.c" << false
                                           << QStringList{"confirm Debug information"};
    QTest::newRow("debug link without query") << "ReelcastDebug:" << false << QStringList{"confirm Debug information"};
    QTest::newRow("paid edition asks first") << "reelcastpaid://send" << false << QStringList{"confirm Transfer movies"};
    QTest::newRow("free edition asks first") << "REELCASTFREE://send" << false << QStringList{"confirm Transfer movies"};
    QTest::newRow("stream") << "http://127.0.0.1:8/live.m3u8" << false
                            << QStringList{"movieController http://127.0.0.1:8/live.m3u8"};
    QTest::newRow("file") << "file:///tmp/film.mkv" << false << QStringList{"movieController file:///tmp/film.mkv"};
    QTest::newRow("device, for the library to refuse") << "v4l2:///dev/video0" << false
                                                       << QStringList{"movieController v4l2:///dev/video0"};
}

void TestAppController::urlDispatch()
{
    QFETCH(QString, url);
    QFETCH(bool, dropboxTakes);
    QFETCH(QStringList, after);
    RecordingAppServices services;
    services.dropboxTakes = dropboxTakes;
    AppController controller(services);
    QVERIFY(controller.handleOpenURL(QUrl(url), "other.app"));
    QCOMPARE(services.calls, QStringList{"dropbox " + QUrl(url).toString()} + after);
}

void TestAppController::confirmedLinksActOnlyAfterYes_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("taker");
    QTest::newRow("debug") << "reelcastdebug://set?name=Ann&email=a@b.c" << "crashReport";
    QTest::newRow("paid") << "reelcastpaid://send" << "transfer";
    QTest::newRow("free") << "reelcastfree://send" << "transfer";
}

void TestAppController::confirmedLinksActOnlyAfterYes()
{
    QFETCH(QString, url);
    QFETCH(QString, taker);
    RecordingAppServices services;
    AppController controller(services);
    controller.handleOpenURL(QUrl(url));
    controller.handleOpenURL(QUrl(url));
    QCOMPARE(services.confirmations.size(), 2);
    QVERIFY(!services.confirmations[0].message.isEmpty());
    // The first is declined (never answered), the second accepted.
    services.calls.clear();
    services.confirmations[1].accepted();
    QCOMPARE(services.calls, QStringList{taker + " " + QUrl(url).toString()});
}

void TestAppController::desktopEntryRegistersTheSchemesTaken()
{
    QFile entry(QStringLiteral(REELCAST_DESKTOP_FILE));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QSet<QString> registered;
    for (const QString &line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("MimeType=")))
            continue;
        for (const QString &type : line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (type.startsWith(QLatin1String("x-scheme-handler/")))
                registered.insert(type.mid(17));
    }
    // The schemes this edition takes itself: its own, the debug link and the edition transfer
    // addressed to it. The paid edition's scheme is the other edition's: registering it would make
    // this one pass for the paid edition and open itself.
    QCOMPARE(registered, (QSet<QString>{AppController::AppScheme, AppController::DebugScheme, AppController::FreeScheme}));
    for (const QString &scheme : registered) {
        RecordingAppServices services;
        AppController controller(services);
        const QUrl url(scheme + QStringLiteral("://transfer?name=Ann"));
        QVERIFY(controller.handleOpenURL(url));
        for (const QString &call : services.calls)
            QVERIFY2(!call.startsWith(QLatin1String("movieController")), qPrintable(call));
    }
}

void TestAppController::loggedUrlCarriesNoCredentials()
{
    LogCapture log;
    RecordingAppServices services;
    AppController controller(services);
    controller.handleOpenURL(QUrl("http://ann:s3cret@127.0.0.1:8/live.m3u8?x=1"));
    QVERIFY(log.texts(LogFlagInfo).contains("launched with url: http://127.0.0.1:8/live.m3u8?x=1"));
    QVERIFY(!log.contains("s3cret"));
    QVERIFY(!log.contains("ann"));
}

void TestAppController::localNotificationsBannerOnlyWhileActive()
{
    RecordingAppServices services;
    AppController controller(services);
    QStringList system;
    controller.setSystemNotifier([&](const QString &title, const QString &detail) { system << title + "|" + detail; });
    LocalNotificationService::install(&controller);

    controller.didBecomeActive();
    LocalNotificationService::current().presentLocalNotificationNow(
        "film.mkv - Import finished", {{"title", "Import finished"}, {"detail", "film.mkv"}});
    QCOMPARE(services.banners, (QList<QPair<QString, QString>>{{"Import finished", "film.mkv"}}));
    QVERIFY(system.isEmpty());

    controller.willResignActive();
    controller.didEnterBackground();
    LocalNotificationService::current().presentLocalNotificationNow(
        "other.mkv - Import finished", {{"title", "Import finished"}, {"detail", "other.mkv"}});
    QCOMPARE(system, QStringList{"Import finished|other.mkv"});
    // Nothing is shown when the application comes back.
    controller.willEnterForeground();
    controller.didBecomeActive();
    QCOMPARE(services.banners.size(), 1);

    controller.didReceiveLocalNotification({{"title", "T"}, {"detail", "D"}}, 2);
    QCOMPARE(services.banners.size(), 1);
    controller.didReceiveLocalNotification({{"title", "T"}, {"detail", "D"}}, 0);
    QCOMPARE(services.banners.last(), qMakePair(QString("T"), QString("D")));
}

void TestAppController::backgroundWorkPassedOn()
{
    RecordingAppServices services;
    AppController controller(services);
    int fetched = -1;
    controller.performFetch([&](int result) { fetched = result; });
    QVERIFY(services.fetchCompletion);
    services.fetchCompletion(1);
    QCOMPARE(fetched, 1);
    bool sessionDone = false;
    controller.handleEventsForBackgroundURLSession("any.identifier", [&] { sessionDone = true; });
    QVERIFY(services.sessionCompletion);
    services.sessionCompletion();
    QVERIFY(sessionDone);
}

void TestAppController::ratingPromptAfterThreeSuccessfulMovies()
{
    LogCapture log;
    RecordingAppServices services;
    AppController controller(services);
    controller.initialiseRatingPrompt();
    QCOMPARE(controller.ratingPrompt().significantEventsUntilPrompt(), 3);
    for (int i = 1; i <= 2; ++i)
        NSNotificationCenterQS::postNotificationName("QS_MoviePlayerSuccesfulMovie", nullptr);
    QCOMPARE(RatingPrompt::significantEvents(), qint64(2));
    QVERIFY(!RatingPrompt::prompted());
    controller.willEnterForeground();
    QCOMPARE(RatingPrompt::uses(), qint64(2)); // the launch and the return
    NSNotificationCenterQS::postNotificationName("QS_MoviePlayerSuccesfulMovie", nullptr);
    QVERIFY(RatingPrompt::prompted());
    QVERIFY(log.contains("would ask to rate application"));
}

void TestAppController::corvaneSetup()
{
    AppController::initialize();
    RecordingAppServices services;
    AppController controller(services);
    controller.doCorvaneSetup();
    QVERIFY(!QSCloudDefaults::boolForKey("QSShowRecents"));
    QVERIFY(!QSCloudDefaults::boolForKey("QSSavePasswords"));
    QVERIFY(SettingsStore::standard().boolForKey("QS_AnalyticsDisabled"));
}

QTEST_GUILESS_MAIN(TestAppController)
#include "tst_AppController.moc"

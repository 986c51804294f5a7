#include "foundation/QSCloudDefaults.h"
#include "foundation/NSNotificationCenterQS.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/SettingsStore.h"
#include "player/overlay/GesturesViewController.h"
#include "screens/AppController.h"
#include "support/TempDataRoot.h"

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

private:
    void resetStores();
    std::unique_ptr<TempDataRoot> root_;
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
    resetStores();
}

void TestAppController::cleanup()
{
    resetStores();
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

QTEST_GUILESS_MAIN(TestAppController)
#include "tst_AppController.moc"

/*
 * Tests UISwitchQSBlockSwitch::linkSwitchToPreference, which sets a Switch from a stored setting
 * and writes the switch's state back to SettingsStore when the user flips it. Each test builds its
 * own SyncedStoresFixture for the stores.
 */
#include "foundation/UISwitchQSBlockSwitch.h"
#include "platform/SettingsStore.h"
#include "platform/UserInitiatedScope.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Switch.h"
#include "support/SyncedStoresFixture.h"

#include <QTest>

class TestUISwitchQSBlockSwitch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Animations::setEnabled(false); }
    void switchStartsFromTheSetting_data();
    void switchStartsFromTheSetting();
    void flippingStoresTheState();
    void setInCodeStoresNothing();
};

void TestUISwitchQSBlockSwitch::switchStartsFromTheSetting_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("on");
    QTest::newRow("never stored") << QVariant() << false;
    QTest::newRow("YES") << QVariant(true) << true;
    QTest::newRow("NO") << QVariant(false) << false;
    QTest::newRow("number") << QVariant(qint64(1)) << true;
    // The values true, the number 1 and the text "YES" turn the switch on, and a missing value
    // reads as off.
    QTest::newRow("text YES") << QVariant(QString("YES")) << true;
}

void TestUISwitchQSBlockSwitch::switchStartsFromTheSetting()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, on);
    SyncedStoresFixture stores;
    SettingsStore::standard().setObject(stored, "QS_AutoPlay");
    Switch control;
    // The switch starts in the opposite state, so linking must actively set it rather than leave
    // it as it is.
    control.setOn(!on);
    UISwitchQSBlockSwitch::linkSwitchToPreference(&control, "QS_AutoPlay");
    QCOMPARE(control.isOn(), on);
}

void TestUISwitchQSBlockSwitch::flippingStoresTheState()
{
    SyncedStoresFixture stores;
    Switch control;
    control.show();
    UISwitchQSBlockSwitch::linkSwitchToPreference(&control, "QS_AutoPlay");
    QTest::mouseClick(&control, Qt::LeftButton);
    // Each user click writes the new state as a boolean.
    QCOMPARE(SettingsStore::standard().objectForKey("QS_AutoPlay"), QVariant(true));
    QTest::mouseClick(&control, Qt::LeftButton);
    QCOMPARE(SettingsStore::standard().objectForKey("QS_AutoPlay"), QVariant(false));
    // Linking again keeps one closure: one write per flip.
    UISwitchQSBlockSwitch::linkSwitchToPreference(&control, "QS_Other");
    QTest::mouseClick(&control, Qt::LeftButton);
    // Only the newly linked key is written, and the old key keeps false.
    QCOMPARE(SettingsStore::standard().objectForKey("QS_Other"), QVariant(true));
    QCOMPARE(SettingsStore::standard().objectForKey("QS_AutoPlay"), QVariant(false));
    // It reaches the file.
    QVERIFY(SettingsStore::standard().synchronize());
    QVERIFY(QFile::exists(SettingsStore::standard().filePath()));
}

void TestUISwitchQSBlockSwitch::setInCodeStoresNothing()
{
    SyncedStoresFixture stores;
    Switch control;
    UISwitchQSBlockSwitch::linkSwitchToPreference(&control, "QS_AutoPlay");
    // A change made in code rather than by the user writes nothing to the setting.
    control.setOn(true, true);
    QVERIFY(!SettingsStore::standard().objectForKey("QS_AutoPlay").isValid());
}

QTEST_MAIN(TestUISwitchQSBlockSwitch)
#include "tst_UISwitchQSBlockSwitch.moc"

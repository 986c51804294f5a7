// The settings screen's two wipes on the real application, started in this process as the program
// starts it and used with the mouse: turning "Save passwords" off asks, then wipes the stored
// password digests; "Clear iCloud settings" asks, then clears the synced settings. Runs twice under
// tests/support/with-keyring.sh: without a Secret Service, then with one.
#include "app/ReelcastApplication.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "platform/KeychainStore.h"
#include "platform/SecretServiceKeychainStore.h"
#include "platform/ui/ActionSheetView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableViewCell.h"
#include "screens/SettingsViewController.h"
#include "screens/shell/QSWindow.h"
#include "support/ScreenshotWriter.h"
#include "support/KeychainWaits.h"
#include "support/app/SettingsScreenTest.h"
#include "support/UserDriver.h"

#include <QDir>
#include <QTest>


class TestSettingsWipes : public SettingsScreenTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { tearDown(); }
    void cleanup() { reset(); }
    void savePasswordsOffAsksThenWipesTheDigests_data();
    void savePasswordsOffAsksThenWipesTheDigests();
    void clearICloudSettingsAsksFirst_data();
    void clearICloudSettingsAsksFirst();
};

void TestSettingsWipes::initTestCase()
{
    setUp();
}

// Both sheets offer their Cancel at every size of the window.
void TestSettingsWipes::savePasswordsOffAsksThenWipesTheDigests_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

// Each data row resizes the shared window first, so the sheet and the screenshot are taken at that
// size. The password is then set, the setting is turned off once with Cancel and once with the
// delete button, and finally turned on again.
void TestSettingsWipes::savePasswordsOffAsksThenWipesTheDigests()
{
    QFETCH(QSize, size);
    // The resize comes before anything is shown, so the settings screen and its sheet are laid out
    // for this row's size.
    application_->window()->resize(size);
    // keyring_ is set on the run made with a Secret Service. Only then must the digests go to a
    // SecretServiceKeychainStore; the run without one makes no claim about the store in use.
    if (keyring_)
        QVERIFY2(dynamic_cast<SecretServiceKeychainStore *>(&KeychainStore::secrets()),
                 "the password digests are to be kept in the Secret Service");
    // As a login with the password stores its digest.
    CentralAccessFactory::sharedFactory().setPassword(QStringLiteral("open sesame"), QStringLiteral("Den"));
    // What comes back is the stored digest, not the password. The test expects a 32-character
    // string and does not look at its content.
    const QString digest = CentralAccessFactory::sharedFactory().passwordForKey(QStringLiteral("Den"));
    QCOMPARE(digest.size(), 32);
    // The lambda reads the stored value again on each call, as a map from key name to digest. The
    // later checks therefore see the store as it is at that moment, not as it was when the lambda
    // was made.
    const auto storedDigests = [] { return KeychainWaits::storedValue().toMap(); };
    // Retried, because the stored value may only settle after setPassword has returned.
    QTRY_COMPARE(storedDigests().value(QStringLiteral("Den")).toString(), digest);
    const QString title = QStringLiteral("This will delete all stored passwords. Are you sure?");
    const QString row = QStringLiteral("Save passwords");
    // The checkmark accessory is the only thing on screen that says whether "Save passwords" is
    // on, so each check rereads it from the cell.
    const auto checked = [&] { return cell(row)->accessoryType() == TableViewCell::AccessoryType::Checkmark; };
    openSettings();
    QVERIFY(checked());

    // Cancelled: nothing changes.
    QVERIFY(tap(row));
    // Exactly one sheet must come up, which excludes a second sheet being stacked by a repeated
    // tap.
    QTRY_COMPARE(ActionSheetView::visibleSheets().size(), 1);
    // The order matters: the delete button is first and Cancel is last.
    QCOMPARE(ActionSheetView::visibleSheets().constFirst()->buttonTitles(),
             (QStringList{QStringLiteral("Delete them all!"), QStringLiteral("Cancel")}));
    // The data tag goes into the file name, giving for example
    // "SettingsViewController-passwordsSheet-phone.png" and "...-tablet.png".
    QVERIFY(application_->window()->grab().save(QDir(ScreenshotWriter::folder())
                                                    .filePath(QStringLiteral("SettingsViewController-passwordsSheet-%1.png")
                                                                  .arg(QString(QTest::currentDataTag())))));
    // After Cancel, the flag, the checkmark and the stored digest are all checked straight away,
    // without retrying, because nothing is expected to change.
    pressSheetButton(title, QStringLiteral("Cancel"));
    QVERIFY(QSCloudDefaults::boolForKey(CentralAccessFactory::SavePasswordsKey));
    QVERIFY(checked());
    QCOMPARE(storedDigests().value(QStringLiteral("Den")).toString(), digest);

    QVERIFY(tap(row));
    // The second tap asks again, and this time the delete button is confirmed.
    pressSheetButton(title, QStringLiteral("Delete them all!"));
    // The synced flag is already off when pressSheetButton returns. The checkmark and the emptied
    // store may lag behind it, so those two checks are retried.
    QVERIFY(!QSCloudDefaults::boolForKey(CentralAccessFactory::SavePasswordsKey));
    QTRY_VERIFY(!checked());
    QTRY_VERIFY(storedDigests().isEmpty());
    // The digest can no longer be read back through the factory either, not only from the raw
    // store.
    QVERIFY(CentralAccessFactory::sharedFactory().passwordForKey(QStringLiteral("Den")).isEmpty());

    // Turning it on again never asks.
    QVERIFY(tap(row));
    // Only turning the setting off asks first. Turning it on changes the flag and the checkmark
    // with no sheet.
    QTRY_VERIFY(checked());
    QVERIFY(QSCloudDefaults::boolForKey(CentralAccessFactory::SavePasswordsKey));
    QVERIFY(ActionSheetView::visibleSheets().isEmpty());
}

void TestSettingsWipes::clearICloudSettingsAsksFirst_data()
{
    // Uses the same phone and tablet rows as the password test.
    savePasswordsOffAsksThenWipesTheDigests_data();
}

void TestSettingsWipes::clearICloudSettingsAsksFirst()
{
    QFETCH(QSize, size);
    application_->window()->resize(size);
    // QSShowRecents is stored as false against a registered default that the later check shows is
    // true. QSTestValue has no default at all. Together they show both ways a cleared key reads
    // back.
    QSCloudDefaults::setBool(false, QStringLiteral("QSShowRecents"));
    QSCloudDefaults::setObject(QStringLiteral("kept"), QStringLiteral("QSTestValue"));
    // The local, unsynced defaults get DebuggingKey before the settings screen is built.
    NSUserDefaultsQS::setBool(true, SettingsViewController::DebuggingKey);
    openSettings();
    const QString title = QStringLiteral("This will delete every setting stored in iCloud. Are you sure?");

    QVERIFY(tap(QStringLiteral("Clear iCloud settings")));
    pressSheetButton(title, QStringLiteral("Cancel"));
    // Cancel keeps both synced values as they were.
    QCOMPARE(QSCloudDefaults::objectForKey(QStringLiteral("QSTestValue")).toString(), QStringLiteral("kept"));
    QVERIFY(!QSCloudDefaults::boolForKey(QStringLiteral("QSShowRecents")));

    QVERIFY(tap(QStringLiteral("Clear iCloud settings")));
    pressSheetButton(title, QStringLiteral("Delete iCloud settings"));
    // After the wipe, the key seeded in the synced settings reads back as an invalid value.
    QVERIFY(!QSCloudDefaults::objectForKey(QStringLiteral("QSTestValue"), false).isValid());
    // The registered default shows through again.
    QVERIFY(QSCloudDefaults::boolForKey(QStringLiteral("QSShowRecents")));
    // Retried, because the "Deleting..." status comes up after the button press has returned.
    QTRY_VERIFY(UserDriver::label(QStringLiteral("Deleting...")));
    QVERIFY(UserDriver::label(QStringLiteral("Please exit the settings page to update the display")));
    QVERIFY(application_->window()->grab().save(QDir(ScreenshotWriter::folder())
                                                    .filePath(QStringLiteral("SettingsViewController-clearing-%1.png")
                                                                  .arg(QString(QTest::currentDataTag())))));
    // The toast goes by itself.
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::shown<ProgressHUD>().isEmpty(), 10000);
}

QTEST_MAIN(TestSettingsWipes)
#include "tst_SettingsWipes.moc"

// The settings screen's table on the real application, started in this process as the program
// starts it, opened from the computers list and used with the mouse: its sections and rows, the
// settings its rows toggle, the hidden debugging switch and the size of the local movies. Where
// its rows lead is tst_SettingsRowDestinations; the password and iCloud wipes tst_SettingsWipes.
#include "foundation/ClassyTable.h"
#include "foundation/CustomColouredDisclosure.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/UIDeviceQS.h"
#include "foundation/CheckBox.h"
#include "app/ReelcastApplication.h"
#include "platform/ui/ActionSheetView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "screens/SettingsViewController.h"
#include "screens/shell/QSWindow.h"
#include "support/MovieSideHubScreens.h"
#include "support/ScreenshotWriter.h"
#include "support/app/SettingsScreenTest.h"
#include "support/UserDriver.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

namespace {
// Expected row titles for each section, in table order. The tests concatenate these lists, so
// their order must match the table.
const QStringList AdminRows{"Administrator Login"};
const QStringList HelpRows{"Setup Instructions", "Opening files from Dropbox", "Help..."};
const QStringList CommunicationRows{"Email me with feedback...", "Follow us on Facebook", "View forum", "Newsletter"};
const QStringList SettingsRows{"Add computer manually", "Open from Dropbox",   "Open internet stream",
                               "Gestures",              "Enable TV Out",       "Show extra section for recent movies",
                               "Save passwords",        "Anonymous Statistics"};
const QStringList InfoRows{"More Quellmoor Applications", "About Quellmoor Software", "Credits", "WiFi IP Address",
                           "Version", "Build"};
// Rows shown only while the debugging default is on. The last one is the row that the scroll check
// expects at the very bottom.
const QStringList DebuggingRows{"View logs",
                                "Set crash info",
                                "Server connection test",
                                "Ignore saved movie position",
                                "Use iOS6 movie download system",
                                "Force copied movies to play with VLC",
                                "Use iOS7 mode for local movies",
                                "Clear iCloud settings"};
// Bytes in a megabyte, 1024 × 1024; the movie sizes below are built from it.
constexpr qint64 MB = 1024 * 1024;
} // namespace

// Uses the same shared-application fixture as the destinations test. The debugging test expects
// debugging off at its start, even though earlier tests switch it on, so it depends on reset
// clearing that default.
class TestSettingsViewController : public SettingsScreenTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { tearDown(); }
    void cleanup() { reset(); }
    void sectionsAndRows_data();
    void sectionsAndRows();
    void rowTexts_data();
    void rowTexts();
    void checkboxRowsToggleTheirSetting_data();
    void checkboxRowsToggleTheirSetting();
    void fiveTapsOnBuildWithinOneVisitToggleDebugging();
    void movieSizeOnDevice_data();
    void movieSizeOnDevice();
    void statisticsRowFollowsTheOptOut();
    void screenshots();
};

void TestSettingsViewController::initTestCase()
{
    setUp();
}


// Which sections appear depends on two inputs. A current remote in public mode ("1") adds Admin
// first, while "0" or no remote does not. The debugging default adds Debugging last. For example,
// public mode with debugging gives Admin, Help, Communication, Settings, Info, Debugging.
void TestSettingsViewController::sectionsAndRows_data()
{
    QTest::addColumn<QString>("publicMode"); // null: no current remote
    QTest::addColumn<bool>("debugging");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("rows");

    const QStringList plain{"Help", "Communication", "Settings", "Info"};
    const QStringList common = HelpRows + CommunicationRows + SettingsRows + InfoRows;
    QTest::newRow("no helper") << QString() << false << plain << common;
    QTest::newRow("helper not in public mode") << QStringLiteral("0") << false << plain << common;
    QTest::newRow("helper in public mode") << QStringLiteral("1") << false << (QStringList{"Admin"} + plain)
                                           << (AdminRows + common);
    QTest::newRow("debugging") << QString() << true << (plain + QStringList{"Debugging"}) << (common + DebuggingRows);
    QTest::newRow("public mode and debugging")
        << QStringLiteral("1") << true << (QStringList{"Admin"} + plain + QStringList{"Debugging"})
        << (AdminRows + common + DebuggingRows);
}

void TestSettingsViewController::sectionsAndRows()
{
    QFETCH(QString, publicMode);
    QFETCH(bool, debugging);
    QFETCH(QStringList, sections);
    QFETCH(QStringList, rows);
    // A null mode means no remote is made at all, which differs from a remote in mode "0".
    if (!publicMode.isNull())
        makeRemote(publicMode);
    NSUserDefaultsQS::setBool(debugging, SettingsViewController::DebuggingKey);
    openSettings();
    QCOMPARE(sectionTitles(), sections);
    // Row titles are compared as one list across all sections, in order.
    QCOMPARE(TableReading::rowTitles(table()), rows);
}

// Each row gives the title, an anchored pattern for its visible subtitle (null means none shown)
// and whether the custom chevron accessory is expected. Fixed texts go through escape so brackets
// and dots match literally. The device values are read when the data is built.
void TestSettingsViewController::rowTexts_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("subtitle"); // a pattern
    QTest::addColumn<bool>("disclosure");

    const auto exactly = [](const QString &text) { return QRegularExpression::escape(text); };
    QTest::newRow("help") << "Setup Instructions" << QString() << true;
    QTest::newRow("sharing") << "Opening files from Dropbox" << exactly(QStringLiteral("(And other applications)")) << true;
    QTest::newRow("dropbox") << "Open from Dropbox" << QString() << false;
    QTest::newRow("stream") << "Open internet stream" << exactly(QStringLiteral("Play a stream from an internet address"))
                            << false;
    QTest::newRow("tv out") << "Enable TV Out" << exactly(QStringLiteral("Connect to your TV with an Apple cable")) << false;
    QTest::newRow("statistics") << "Anonymous Statistics" << QStringLiteral("Enabled") << true;
    QTest::newRow("about") << "About Quellmoor Software" << QStringLiteral("Quellmoor Software .+") << true;
    QTest::newRow("wifi") << "WiFi IP Address" << exactly(UIDeviceQS::wifiIPDescription()) << false;
    QTest::newRow("version") << "Version" << exactly(UIDeviceQS::appVersion()) << false;
    // The compiler's date and time, two spaces apart.
    QTest::newRow("build") << "Build" << QStringLiteral("[A-Z][a-z]{2} [ 123]\\d \\d{4}  \\d\\d:\\d\\d:\\d\\d") << false;
    // Only requires a subtitle of some kind; any non-empty text matches.
    QTest::newRow("vlc") << "Force copied movies to play with VLC" << QStringLiteral(".+") << false;
    QTest::newRow("ios7") << "Use iOS7 mode for local movies"
                          << exactly(QStringLiteral("This only applies when not playing with VLC")) << false;
    QTest::newRow("clear") << "Clear iCloud settings" << QString() << false;
}

void TestSettingsViewController::rowTexts()
{
    QFETCH(QString, row);
    QFETCH(QString, subtitle);
    QFETCH(bool, disclosure);
    // Debugging is switched on so that the vlc, ios7 and clear rows exist.
    NSUserDefaultsQS::setBool(true, SettingsViewController::DebuggingKey);
    openSettings();
    TableViewCell *shown = cell(row);
    QVERIFY(shown);
    // A hidden detail label counts as no subtitle, whatever text it holds.
    const QString detail = shown->detailTextLabel()->isVisible() ? shown->detailTextLabel()->text() : QString();
    if (subtitle.isNull())
        QVERIFY2(detail.isEmpty(), qPrintable(detail));
    else
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(subtitle)).match(detail).hasMatch(),
                 qPrintable(detail));
    // The blue chevron stands for the disclosure indicator.
    const bool chevron = dynamic_cast<CustomColouredDisclosure *>(shown->accessoryView().get()) != nullptr;
    QCOMPARE(chevron, disclosure);
}

// Checkbox rows, each with the defaults key it writes, whether that key lives in QSCloudDefaults
// or the local defaults, and its starting value. Only "recents" is synced, and only "recents" and
// "vlc" start on.
void TestSettingsViewController::checkboxRowsToggleTheirSetting_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("synced");
    QTest::addColumn<bool>("byDefault");

    QTest::newRow("tv out") << "Enable TV Out" << "QSEnableTvOut" << false << false;
    QTest::newRow("recents") << "Show extra section for recent movies" << "QSShowRecents" << true << true;
    QTest::newRow("position") << "Ignore saved movie position" << "QSIgnoreSavedMoviePosition" << false << false;
    QTest::newRow("old downloads") << "Use iOS6 movie download system" << "QSForceOldMovieDownloadSystem" << false
                                   << false;
    QTest::newRow("vlc") << "Force copied movies to play with VLC" << "QSForceLocalFolderMovieToUseVLC" << false << true;
    QTest::newRow("from file") << "Use iOS7 mode for local movies" << "QSForceMovieToPlayFromFile" << false << false;
}

// Two taps must flip the checkmark and the stored value, then restore both, with no alert or sheet
// appearing in between. stored() reads whichever store synced selects.
void TestSettingsViewController::checkboxRowsToggleTheirSetting()
{
    QFETCH(QString, row);
    QFETCH(QString, key);
    QFETCH(bool, synced);
    QFETCH(bool, byDefault);
    const auto stored = [&] { return synced ? QSCloudDefaults::boolForKey(key) : NSUserDefaultsQS::boolForKey(key); };
    const auto checked = [&] { return cell(row)->accessoryType() == TableViewCell::AccessoryType::Checkmark; };
    NSUserDefaultsQS::setBool(true, SettingsViewController::DebuggingKey);
    openSettings();
    QCOMPARE(stored(), byDefault);
    QCOMPARE(checked(), byDefault);
    QVERIFY(tap(row));
    // Polls the checkmark first and reads the store only once the cell has changed.
    QTRY_COMPARE(checked(), !byDefault);
    QCOMPARE(stored(), !byDefault);
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    QVERIFY(ActionSheetView::visibleSheets().isEmpty());
    QVERIFY(tap(row));
    QTRY_COMPARE(checked(), byDefault);
    QCOMPARE(stored(), byDefault);
}

// Debugging toggles on the fifth tap of Build within one visit and announces the change in an
// alert. The settings screen keeps the tap count, and leaving starts it again.
void TestSettingsViewController::fiveTapsOnBuildWithinOneVisitToggleDebugging()
{
    QVERIFY(!NSUserDefaultsQS::boolForKey(SettingsViewController::DebuggingKey));
    openSettings();
    for (int i = 0; i < 4; ++i)
        QVERIFY(tap(QStringLiteral("Build")));
    // Four taps leave the count at four, with the default still unchanged.
    QCOMPARE(settings().shakeCount(), 4);
    // Leaving and coming back starts the count again: one more tap does nothing.
    leaveSettings();
    openSettings();
    QVERIFY(tap(QStringLiteral("Build")));
    // A fixed wait, because the absence of an alert cannot be polled for.
    QTest::qWait(100); // nothing is to happen: no alert may come
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    QVERIFY(!NSUserDefaultsQS::boolForKey(SettingsViewController::DebuggingKey));
    QVERIFY(!sectionTitles().contains(QStringLiteral("Debugging")));

    // With the single tap above, four more make five in this visit, which turns debugging on.
    for (int i = 0; i < 4; ++i)
        QVERIFY(tap(QStringLiteral("Build")));
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    QCOMPARE(AlertView::visibleAlerts().constFirst()->message(), QStringLiteral("Is now On"));
    pressAlertButton(QStringLiteral("Debugging"), QStringLiteral("Ok"));
    QVERIFY(NSUserDefaultsQS::boolForKey(SettingsViewController::DebuggingKey));
    QCOMPARE(sectionTitles().last(), QStringLiteral("Debugging"));
    // The table scrolled down to the new section.
    const IndexPath last(table()->numberOfSections() - 1, table()->numberOfRowsInSection(table()->numberOfSections() - 1) - 1);
    TableViewCell *lastCell = table()->cellForRowAtIndexPath(last);
    QVERIFY(lastCell && lastCell->isVisible());
    QCOMPARE(lastCell->textLabel()->text(), QStringLiteral("Clear iCloud settings"));
    QVERIFY(UserDriver::onTop(lastCell));

    // The count starts again after it fires, so five fresh taps are needed to turn debugging back
    // off.
    for (int i = 0; i < 5; ++i)
        QVERIFY(tap(QStringLiteral("Build")));
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    QCOMPARE(AlertView::visibleAlerts().constFirst()->message(), QStringLiteral("Is now Off"));
    pressAlertButton(QStringLiteral("Debugging"), QStringLiteral("Ok"));
    QVERIFY(!NSUserDefaultsQS::boolForKey(SettingsViewController::DebuggingKey));
    QVERIFY(!sectionTitles().contains(QStringLiteral("Debugging")));
}

// Each row gives the sizes of the local movie files and the expected detail text; an empty list
// means no size row at all. Sizes are truncated to whole megabytes. One byte under 1 MB shows "0
// MB". 3 MB + 5 and 2 MB − 6 total 5 MB − 1 bytes and show "4 MB". 5 GB plus one byte shows "5120
// MB", a total past what 32 bits can hold.
void TestSettingsViewController::movieSizeOnDevice_data()
{
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<QString>("shown"); // null: no row

    QTest::newRow("no local movies") << QList<qint64>{} << QString();
    QTest::newRow("one byte short of a megabyte") << QList<qint64>{MB - 1} << QStringLiteral("0 MB");
    QTest::newRow("a megabyte") << QList<qint64>{MB} << QStringLiteral("1 MB");
    QTest::newRow("two movies, truncated") << QList<qint64>{3 * MB + 5, 2 * MB - 6} << QStringLiteral("4 MB");
    QTest::newRow("over 4 GB") << QList<qint64>{5 * 1024 * MB + 1} << QStringLiteral("5120 MB");
}

// When the size row is present, it is the first row of Info, ahead of the row that is otherwise
// first. The table is scrolled there without animation before the cell is asked for.
void TestSettingsViewController::movieSizeOnDevice()
{
    QFETCH(QList<qint64>, sizes);
    QFETCH(QString, shown);
    writeLocalMovies(sizes);
    openSettings();
    const int info = int(sectionTitles().indexOf(QStringLiteral("Info")));
    QVERIFY(info >= 0);
    table()->scrollToRowAtIndexPath(IndexPath(info, 0), TableView::ScrollPosition::Top, false);
    TableViewCell *first = table()->cellForRowAtIndexPath(IndexPath(info, 0));
    QVERIFY(first);
    if (shown.isNull()) {
        QCOMPARE(first->textLabel()->text(), QStringLiteral("More Quellmoor Applications"));
        QVERIFY(!cell(QStringLiteral("Movie size on device")));
        return;
    }
    QCOMPARE(first->textLabel()->text(), QStringLiteral("Movie size on device"));
    QCOMPARE(first->detailTextLabel()->text(), shown);
    QCOMPARE(first->accessoryType(), TableViewCell::AccessoryType::None);
}

// The statistics row's subtitle follows the opt-out default. Clicking the first shown checkbox
// sets QS_AnalyticsDisabled, and back on settings the row reads Disabled. The key is removed at
// the end so later tests see Enabled again.
void TestSettingsViewController::statisticsRowFollowsTheOptOut()
{
    const QString row = QStringLiteral("Anonymous Statistics");
    openSettings();
    QCOMPARE(cell(row)->detailTextLabel()->text(), QStringLiteral("Enabled"));
    QVERIFY(tap(row));
    QTRY_COMPARE(QString::fromLatin1(frontScreen()->metaObject()->className()), QStringLiteral("AnalyticsOptOutController"));
    QTRY_VERIFY(frontScreen()->isAppeared());
    CheckBox *checkbox = UserDriver::shown<CheckBox>().value(0);
    QVERIFY(checkbox);
    QVERIFY(UserDriver::click(checkbox));
    QTRY_VERIFY(NSUserDefaultsQS::boolForKey(QStringLiteral("QS_AnalyticsDisabled")));
    QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Done"))));
    QTRY_VERIFY(settings().isAppeared());
    QCOMPARE(cell(row)->detailTextLabel()->text(), QStringLiteral("Disabled"));
    NSUserDefaultsQS::removeObjectForKey(QStringLiteral("QS_AnalyticsDisabled"));
}

// Screenshots of the fullest table: a public-mode remote for Admin, one 3 MB movie for the size
// row and debugging on. At each size the top is grabbed at offset 0 and the bottom after scrolling
// to the last section. Events are processed before each grab so the window has repainted.
void TestSettingsViewController::screenshots()
{
    makeRemote(QStringLiteral("1"));
    writeLocalMovies({3 * MB});
    NSUserDefaultsQS::setBool(true, SettingsViewController::DebuggingKey);
    for (const QSize &size : {ScreenshotWriter::Phone, ScreenshotWriter::Tablet}) {
        application_->window()->resize(size);
        openSettings();
        const QString suffix = size == ScreenshotWriter::Phone ? QStringLiteral("-phone") : QStringLiteral("-tablet");
        table()->setContentOffset(0);
        QCoreApplication::processEvents();
        QVERIFY(application_->window()->grab().save(
            QDir(ScreenshotWriter::folder()).filePath(QStringLiteral("SettingsViewController-top") + suffix + QStringLiteral(".png"))));
        table()->scrollToRowAtIndexPath(IndexPath(table()->numberOfSections() - 1, 0), TableView::ScrollPosition::Top, false);
        QCoreApplication::processEvents();
        QVERIFY(application_->window()->grab().save(
            QDir(ScreenshotWriter::folder()).filePath(QStringLiteral("SettingsViewController-bottom") + suffix + QStringLiteral(".png"))));
        leaveSettings();
    }
}

QTEST_MAIN(TestSettingsViewController)
#include "tst_SettingsViewController.moc"

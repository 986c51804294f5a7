// The settings screen on the real application, started in this process as the program starts it,
// opened from the computers list and used with the mouse: its sections and rows, the settings
// its rows toggle, the hidden debugging switch, the password and iCloud wipes, and where each row
// leads. Runs twice under tests/support/with-keyring.sh: without a Secret Service, then with one.
#include "app/ReelcastApplication.h"
#include "foundation/CT_Section.h"
#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "foundation/CustomColouredDisclosure.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/UIDeviceQS.h"
#include "helperlink/BonjourService.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "helperlink/SavedRemote.h"
#include "helperlink/SavedRemotes.h"
#include "library/controller/MovieController.h"
#include "platform/KeychainStore.h"
#include "platform/Paths.h"
#include "platform/SecretServiceKeychainStore.h"
#include "platform/ui/ActionSheetView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarItemButton.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableViewCell.h"
#include "screens/LoggingViewController.h"
#include "screens/SavedViewController.h"
#include "screens/SettingsViewController.h"
#include "screens/WebViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/FakeNetService.h"
#include "support/KeychainWaits.h"
#include "support/KeyringSession.h"
#include "support/MovieSideHubScreens.h"
#include "support/RecordingMailComposer.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {
const QStringList AdminRows{"Administrator Login"};
const QStringList HelpRows{"Setup Instructions", "Opening files from Dropbox", "Help..."};
const QStringList CommunicationRows{"Email me with feedback...", "Follow us on Facebook", "View forum", "Newsletter"};
const QStringList SettingsRows{"Add computer manually", "Open from Dropbox",   "Open internet stream",
                               "Gestures",              "Enable TV Out",       "Show extra section for recent movies",
                               "Save passwords",        "Anonymous Statistics"};
const QStringList InfoRows{"More Quellmoor Applications", "About Quellmoor Software", "Credits", "WiFi IP Address",
                           "Version", "Build"};
const QStringList DebuggingRows{"View logs",
                                "Set crash info",
                                "Server connection test",
                                "Ignore saved movie position",
                                "Use iOS6 movie download system",
                                "Force copied movies to play with VLC",
                                "Use iOS7 mode for local movies",
                                "Clear iCloud settings"};
constexpr qint64 MB = 1024 * 1024;

Screen *unwrapped(Screen *screen)
{
    if (auto *stack = qobject_cast<NavigationController *>(screen))
        return stack->topViewController();
    return screen;
}
} // namespace

class TestSettingsViewController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void sectionsAndRows_data();
    void sectionsAndRows();
    void rowTexts_data();
    void rowTexts();
    void checkboxRowsToggleTheirSetting_data();
    void checkboxRowsToggleTheirSetting();
    void fiveTapsOnBuildWithinOneVisitToggleDebugging();
    void savePasswordsOffAsksThenWipesTheDigests_data();
    void savePasswordsOffAsksThenWipesTheDigests();
    void movieSizeOnDevice_data();
    void movieSizeOnDevice();
    void clearICloudSettingsAsksFirst_data();
    void clearICloudSettingsAsksFirst();
    void rowsOpenTheirScreens_data();
    void rowsOpenTheirScreens();
    void openFromDropboxLeavesAndAsksForTheLink();
    void addedComputerShowsOnTheComputersList();
    void ownStacksLookLikeTheMainOneAndGoWhenClosed_data();
    void ownStacksLookLikeTheMainOneAndGoWhenClosed();
    void feedbackMailCarriesTheHelperInformation();
    void statisticsRowFollowsTheOptOut();
    void screenshots();

private:
    SettingsViewController &settings() const { return SettingsViewController::sharedInstance(); }
    ClassyTable *table() const { return settings().table(); }
    QSNavigationController *main() const { return HubController::sharedInstance().mainNavController(); }
    void openSettings();
    void leaveSettings();
    bool tap(const QString &row);
    QStringList sectionTitles() const;
    TableViewCell *cell(const QString &row) const { return TableReading::cellTitled(table(), row); }
    Screen *frontScreen() const;
    void dismissPresented();
    void makeRemote(const QString &publicMode);
    void writeLocalMovies(const QList<qint64> &sizes);
    void removeLocalMovies();
    void pressAlertButton(const QString &title, const QString &button);
    void pressSheetButton(const QString &title, const QString &button);
    static QColor brightestTitlePixel(NavigationBar *bar);

    bool keyring_ = false;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<ReelcastApplication> application_;
    std::unique_ptr<BonjourService> service_;
};

void TestSettingsViewController::initTestCase()
{
    keyring_ = KeyringSession::prepare();
    NoInterfaceWebViewController::setResourceRootForTesting(QStringLiteral(REELCAST_SITE_ROOT));
    root_ = std::make_unique<TempDataRoot>();
    // A returning user: the set-up help was offered on an earlier start.
    NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(application_->window());
    application_->window()->resize(ScreenshotWriter::Phone);
    QVERIFY(QTest::qWaitForWindowExposed(application_->window()));
    QTRY_VERIFY(UserDriver::cell(QStringLiteral("Settings")));
}

void TestSettingsViewController::cleanupTestCase()
{
    application_.reset();
    service_.reset();
    root_.reset();
}

void TestSettingsViewController::cleanup()
{
    dismissPresented();
    HubController::sharedInstance().showRemotesList();
    QTRY_COMPARE(main()->viewControllers().size(), 1);
    CentralAccessFactory::sharedFactory().setCurrentRemote(nullptr);
    service_.reset();
    NSUserDefaultsQS::removeObjectForKey(SettingsViewController::DebuggingKey);
    removeLocalMovies();
    application_->window()->resize(ScreenshotWriter::Phone);
}

// ---- driving

void TestSettingsViewController::openSettings()
{
    QTRY_VERIFY(UserDriver::cell(QStringLiteral("Settings")) && UserDriver::onTop(UserDriver::cell(QStringLiteral("Settings"))));
    TableViewCell *row = UserDriver::cell(QStringLiteral("Settings"));
    QVERIFY(UserDriver::click(row));
    QTRY_VERIFY(settings().isAppeared());
    QCOMPARE(main()->topViewController(), &settings());
    QCOMPARE(settings().title(), QStringLiteral("Settings"));
}

// The back button, as a person leaves the screen.
void TestSettingsViewController::leaveSettings()
{
    auto *back = qobject_cast<BarItemButton *>(main()->navigationBar()->leftWidget());
    QVERIFY(back);
    QCOMPARE(back->item()->title(), QStringLiteral("‹ ") + main()->navigationBar()->backTitle());
    // Until a screen presented over it has gone.
    QTRY_VERIFY(UserDriver::onTop(back));
    QVERIFY(UserDriver::click(back));
    QTRY_VERIFY(!settings().isAppeared());
}

bool TestSettingsViewController::tap(const QString &row)
{
    return TableReading::tapRow(table(), row);
}

QStringList TestSettingsViewController::sectionTitles() const
{
    QStringList titles;
    for (int s = 0; s < table()->numberOfSections(); ++s)
        titles << table()->sectionAtIndex(s, false)->title();
    return titles;
}

// What a person sees in front: a screen presented over the drawer root or the main stack, else the
// main stack's top.
Screen *TestSettingsViewController::frontScreen() const
{
    if (Screen *over = HubController::sharedInstance().drawerController()->presentedScreen())
        return unwrapped(over);
    Screen *top = main()->topViewController();
    for (Screen *presenter : {top, static_cast<Screen *>(main())}) {
        if (presenter && presenter->presentedScreen())
            return unwrapped(presenter->presentedScreen());
    }
    return top;
}

void TestSettingsViewController::dismissPresented()
{
    for (AlertView *alert : AlertView::visibleAlerts())
        alert->dismiss(false);
    for (ActionSheetView *sheet : ActionSheetView::visibleSheets())
        sheet->dismiss(false);
    Screen *top = main()->topViewController();
    for (Screen *presenter :
         {static_cast<Screen *>(HubController::sharedInstance().drawerController()), top, static_cast<Screen *>(main())}) {
        if (presenter && presenter->presentedScreen())
            presenter->dismissScreen(false);
    }
    QCoreApplication::processEvents();
}

// The current remote as a helper announcing publicMode (null: it says nothing).
void TestSettingsViewController::makeRemote(const QString &publicMode)
{
    QVariantMap txt;
    if (!publicMode.isNull())
        txt.insert(QStringLiteral("publicMode"), publicMode.toUtf8());
    service_ = std::make_unique<BonjourService>(std::make_shared<FakeNetService>(txt));
    auto remote = std::make_shared<Remote>();
    remote->setName(QStringLiteral("Den"));
    remote->setService(service_.get());
    remote->updatePublicModeState(false);
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
}

void TestSettingsViewController::writeLocalMovies(const QList<qint64> &sizes)
{
    QDir().mkpath(Paths::documentsDir());
    for (int i = 0; i < sizes.size(); ++i) {
        QFile file(QDir(Paths::documentsDir()).filePath(QStringLiteral("movie %1.mp4").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(sizes.at(i)));
    }
    MovieController &controller = MovieController::sharedInstance();
    controller.updateLocalMoviesForceUpdate(true);
    controller.waitForRescans();
    QTRY_COMPARE(int(controller.localMovies().size()), int(sizes.size()));
}

void TestSettingsViewController::removeLocalMovies()
{
    QDir folder(Paths::documentsDir());
    const QStringList movies = folder.entryList({QStringLiteral("*.mp4")}, QDir::Files);
    if (movies.isEmpty())
        return;
    for (const QString &name : movies)
        folder.remove(name);
    MovieController &controller = MovieController::sharedInstance();
    controller.updateLocalMoviesForceUpdate(true);
    controller.waitForRescans();
    QTRY_VERIFY(controller.localMovies().isEmpty());
}

void TestSettingsViewController::pressAlertButton(const QString &title, const QString &button)
{
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    AlertView *alert = AlertView::visibleAlerts().constFirst();
    QCOMPARE(alert->title(), title);
    const int index = int(alert->buttonTitles().indexOf(button));
    QVERIFY2(index >= 0, qPrintable(alert->buttonTitles().join(QLatin1Char('|'))));
    QTest::mouseClick(alert->button(index), Qt::LeftButton);
    QTRY_VERIFY(AlertView::visibleAlerts().isEmpty());
}

void TestSettingsViewController::pressSheetButton(const QString &title, const QString &button)
{
    QTRY_COMPARE(ActionSheetView::visibleSheets().size(), 1);
    ActionSheetView *sheet = ActionSheetView::visibleSheets().constFirst();
    QCOMPARE(sheet->title(), title);
    const int index = int(sheet->buttonTitles().indexOf(button));
    QVERIFY2(index >= 0, qPrintable(sheet->buttonTitles().join(QLatin1Char('|'))));
    // As a person presses it: shown, and not covered.
    QVERIFY2(UserDriver::click(sheet->button(index)), qPrintable(button));
    QTRY_VERIFY(ActionSheetView::visibleSheets().isEmpty());
}

// ---- the table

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
    if (!publicMode.isNull())
        makeRemote(publicMode);
    NSUserDefaultsQS::setBool(debugging, SettingsViewController::DebuggingKey);
    openSettings();
    QCOMPARE(sectionTitles(), sections);
    QCOMPARE(TableReading::rowTitles(table()), rows);
}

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
    NSUserDefaultsQS::setBool(true, SettingsViewController::DebuggingKey);
    openSettings();
    TableViewCell *shown = cell(row);
    QVERIFY(shown);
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
    QTRY_COMPARE(checked(), !byDefault);
    QCOMPARE(stored(), !byDefault);
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    QVERIFY(ActionSheetView::visibleSheets().isEmpty());
    QVERIFY(tap(row));
    QTRY_COMPARE(checked(), byDefault);
    QCOMPARE(stored(), byDefault);
}

void TestSettingsViewController::fiveTapsOnBuildWithinOneVisitToggleDebugging()
{
    QVERIFY(!NSUserDefaultsQS::boolForKey(SettingsViewController::DebuggingKey));
    openSettings();
    for (int i = 0; i < 4; ++i)
        QVERIFY(tap(QStringLiteral("Build")));
    QCOMPARE(settings().shakeCount(), 4);
    // Leaving and coming back starts the count again: one more tap does nothing.
    leaveSettings();
    openSettings();
    QVERIFY(tap(QStringLiteral("Build")));
    QTest::qWait(100); // nothing is to happen: no alert may come
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    QVERIFY(!NSUserDefaultsQS::boolForKey(SettingsViewController::DebuggingKey));
    QVERIFY(!sectionTitles().contains(QStringLiteral("Debugging")));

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

    for (int i = 0; i < 5; ++i)
        QVERIFY(tap(QStringLiteral("Build")));
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    QCOMPARE(AlertView::visibleAlerts().constFirst()->message(), QStringLiteral("Is now Off"));
    pressAlertButton(QStringLiteral("Debugging"), QStringLiteral("Ok"));
    QVERIFY(!NSUserDefaultsQS::boolForKey(SettingsViewController::DebuggingKey));
    QVERIFY(!sectionTitles().contains(QStringLiteral("Debugging")));
}

// Both sheets offer their Cancel at every size of the window.
void TestSettingsViewController::savePasswordsOffAsksThenWipesTheDigests_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

void TestSettingsViewController::savePasswordsOffAsksThenWipesTheDigests()
{
    QFETCH(QSize, size);
    application_->window()->resize(size);
    if (keyring_)
        QVERIFY2(dynamic_cast<SecretServiceKeychainStore *>(&KeychainStore::secrets()),
                 "the password digests are to be kept in the Secret Service");
    // As a login with the password stores its digest.
    CentralAccessFactory::sharedFactory().setPassword(QStringLiteral("open sesame"), QStringLiteral("Den"));
    const QString digest = CentralAccessFactory::sharedFactory().passwordForKey(QStringLiteral("Den"));
    QCOMPARE(digest.size(), 32);
    const auto storedDigests = [] { return KeychainWaits::storedValue().toMap(); };
    QTRY_COMPARE(storedDigests().value(QStringLiteral("Den")).toString(), digest);
    const QString title = QStringLiteral("This will delete all stored passwords. Are you sure?");
    const QString row = QStringLiteral("Save passwords");
    const auto checked = [&] { return cell(row)->accessoryType() == TableViewCell::AccessoryType::Checkmark; };
    openSettings();
    QVERIFY(checked());

    // Cancelled: nothing changes.
    QVERIFY(tap(row));
    QTRY_COMPARE(ActionSheetView::visibleSheets().size(), 1);
    QCOMPARE(ActionSheetView::visibleSheets().constFirst()->buttonTitles(),
             (QStringList{QStringLiteral("Delete them all!"), QStringLiteral("Cancel")}));
    QVERIFY(application_->window()->grab().save(QDir(ScreenshotWriter::folder())
                                                    .filePath(QStringLiteral("SettingsViewController-passwordsSheet-%1.png")
                                                                  .arg(QString(QTest::currentDataTag())))));
    pressSheetButton(title, QStringLiteral("Cancel"));
    QVERIFY(QSCloudDefaults::boolForKey(CentralAccessFactory::SavePasswordsKey));
    QVERIFY(checked());
    QCOMPARE(storedDigests().value(QStringLiteral("Den")).toString(), digest);

    QVERIFY(tap(row));
    pressSheetButton(title, QStringLiteral("Delete them all!"));
    QVERIFY(!QSCloudDefaults::boolForKey(CentralAccessFactory::SavePasswordsKey));
    QTRY_VERIFY(!checked());
    QTRY_VERIFY(storedDigests().isEmpty());
    QVERIFY(CentralAccessFactory::sharedFactory().passwordForKey(QStringLiteral("Den")).isEmpty());

    // Turning it on again never asks.
    QVERIFY(tap(row));
    QTRY_VERIFY(checked());
    QVERIFY(QSCloudDefaults::boolForKey(CentralAccessFactory::SavePasswordsKey));
    QVERIFY(ActionSheetView::visibleSheets().isEmpty());
}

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

void TestSettingsViewController::clearICloudSettingsAsksFirst_data()
{
    savePasswordsOffAsksThenWipesTheDigests_data();
}

void TestSettingsViewController::clearICloudSettingsAsksFirst()
{
    QFETCH(QSize, size);
    application_->window()->resize(size);
    QSCloudDefaults::setBool(false, QStringLiteral("QSShowRecents"));
    QSCloudDefaults::setObject(QStringLiteral("kept"), QStringLiteral("QSTestValue"));
    NSUserDefaultsQS::setBool(true, SettingsViewController::DebuggingKey);
    openSettings();
    const QString title = QStringLiteral("This will delete every setting stored in iCloud. Are you sure?");

    QVERIFY(tap(QStringLiteral("Clear iCloud settings")));
    pressSheetButton(title, QStringLiteral("Cancel"));
    QCOMPARE(QSCloudDefaults::objectForKey(QStringLiteral("QSTestValue")).toString(), QStringLiteral("kept"));
    QVERIFY(!QSCloudDefaults::boolForKey(QStringLiteral("QSShowRecents")));

    QVERIFY(tap(QStringLiteral("Clear iCloud settings")));
    pressSheetButton(title, QStringLiteral("Delete iCloud settings"));
    QVERIFY(!QSCloudDefaults::objectForKey(QStringLiteral("QSTestValue"), false).isValid());
    // The registered default shows through again.
    QVERIFY(QSCloudDefaults::boolForKey(QStringLiteral("QSShowRecents")));
    QTRY_VERIFY(UserDriver::label(QStringLiteral("Deleting...")));
    QVERIFY(UserDriver::label(QStringLiteral("Please exit the settings page to update the display")));
    QVERIFY(application_->window()->grab().save(QDir(ScreenshotWriter::folder())
                                                    .filePath(QStringLiteral("SettingsViewController-clearing-%1.png")
                                                                  .arg(QString(QTest::currentDataTag())))));
    // The toast goes by itself.
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::shown<ProgressHUD>().isEmpty(), 10000);
}

void TestSettingsViewController::rowsOpenTheirScreens_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("screen"); // the class in front afterwards
    QTest::addColumn<QString>("page");   // for the web page screen: the end of the page's address

    QTest::newRow("admin") << "Administrator Login" << "AdminViewController" << QString();
    QTest::newRow("setup") << "Setup Instructions" << "SetupInstructionsVC" << QString();
    QTest::newRow("sharing") << "Opening files from Dropbox" << "WebViewController" << "Reelcast_Site/reelcast-sharing.htm";
    QTest::newRow("help") << "Help..." << "WebViewController" << "Reelcast_Site/help.htm";
    QTest::newRow("facebook") << "Follow us on Facebook" << "WebViewController" << "Reelcast_Site/facebook.htm";
    QTest::newRow("forum") << "View forum" << "WebViewController" << "unavailable.htm";
    QTest::newRow("newsletter") << "Newsletter" << "WebViewController" << "unavailable.htm";
    QTest::newRow("manual") << "Add computer manually" << "SavedViewController" << QString();
    QTest::newRow("stream") << "Open internet stream" << "NetworkLinkController" << QString();
    QTest::newRow("gestures") << "Gestures" << "GesturesViewController" << QString();
    QTest::newRow("statistics") << "Anonymous Statistics" << "AnalyticsOptOutController" << QString();
    QTest::newRow("other apps") << "More Quellmoor Applications" << "WebViewController" << "unavailable.htm";
    QTest::newRow("about") << "About Quellmoor Software" << "WebViewController" << "Reelcast_Site/about.htm";
    QTest::newRow("credits") << "Credits" << "WebViewController" << "Reelcast_Site/credit.htm";
    QTest::newRow("logs") << "View logs" << "LoggingViewController" << QString();
    QTest::newRow("crash info") << "Set crash info" << "QSCrashReportUI" << QString();
    QTest::newRow("connection test") << "Server connection test" << "DebugViewController" << QString();
}

void TestSettingsViewController::rowsOpenTheirScreens()
{
    QFETCH(QString, row);
    QFETCH(QString, screen);
    QFETCH(QString, page);
    makeRemote(QStringLiteral("1"));
    NSUserDefaultsQS::setBool(true, SettingsViewController::DebuggingKey);
    openSettings();
    QVERIFY(tap(row));
    QTRY_VERIFY(frontScreen() && frontScreen() != &settings());
    QCOMPARE(QString::fromLatin1(frontScreen()->metaObject()->className()), screen);
    QTRY_VERIFY(frontScreen()->isAppeared());
    if (!page.isNull()) {
        auto *web = qobject_cast<WebViewController *>(frontScreen());
        QTRY_VERIFY2(web->currentUrl().toString().endsWith(page), qPrintable(web->currentUrl().toString()));
    }
    if (screen == QLatin1String("SavedViewController")) {
        // A new computer, typed in at once.
        QVERIFY(!SavedViewController::sharedInstance().remote());
        QTRY_VERIFY(SavedViewController::sharedInstance().isEditing());
    }
    if (screen == QLatin1String("LoggingViewController"))
        QCOMPARE(LoggingViewController::sharedInstance().additionalHelperInfo(),
                 CentralAccessFactory::sharedFactory().currentRemote()->helperInfo());
}

void TestSettingsViewController::openFromDropboxLeavesAndAsksForTheLink()
{
    openSettings();
    QVERIFY(tap(QStringLiteral("Open from Dropbox")));
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    QCOMPARE(AlertView::visibleAlerts().constFirst()->title(), QStringLiteral("Open from Dropbox"));
    QCOMPARE(main()->viewControllers().size(), 1);
    QVERIFY(!settings().isAppeared());
    pressAlertButton(QStringLiteral("Open from Dropbox"), QStringLiteral("Cancel"));
}

// How a person adds a helper by its address: typed into the editor, saved, then listed.
void TestSettingsViewController::addedComputerShowsOnTheComputersList()
{
    openSettings();
    QVERIFY(tap(QStringLiteral("Add computer manually")));
    SavedViewController &editor = SavedViewController::sharedInstance();
    QTRY_VERIFY(editor.isAppeared() && editor.isEditing());
    QVERIFY(UserDriver::click(editor.nameField()));
    UserDriver::type(QStringLiteral("Study"));
    QVERIFY(UserDriver::click(editor.ipField()));
    UserDriver::type(QStringLiteral("127.0.0.1:54341"));
    QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Save"))));
    QTRY_VERIFY(!editor.isEditing());
    QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Done"))));
    QTRY_VERIFY(settings().isAppeared());
    leaveSettings();
    QTRY_VERIFY(UserDriver::cell(QStringLiteral("Study")));
    // Stored with its address, for the next start.
    QStringList stored;
    for (const SavedRemote &remote : CentralAccessFactory::sharedFactory().savedRemotes()->remotes())
        stored << remote.name + QLatin1Char('@') + remote.host;
    QVERIFY2(stored.contains(QStringLiteral("Study@http://127.0.0.1:54341")), qPrintable(stored.join(QLatin1Char(','))));
}

// The brightest pixel of the bar's title as the bar draws it: the text's own colour on a dark bar.
QColor TestSettingsViewController::brightestTitlePixel(NavigationBar *bar)
{
    const QImage picture = bar->grab().toImage();
    const QRect title = bar->titleLabel()->geometry() & picture.rect();
    QColor brightest(Qt::black);
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x)
            if (qGray(picture.pixel(x, y)) > qGray(brightest.rgb()))
                brightest = picture.pixelColor(x, y);
    return brightest;
}

// A screen presented in a stack of its own gets a stack with the main stack's bar (its title
// white on the dark bar, like every other screen's), and that stack goes when the screen is
// closed: the shared screens live on, their stacks do not pile up.
void TestSettingsViewController::ownStacksLookLikeTheMainOneAndGoWhenClosed_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("close"); // the bar button that closes it
    QTest::newRow("saved remote editor") << "Add computer manually" << "Saved Remote" << "Cancel";
    QTest::newRow("internet streams") << "Open internet stream" << "Open internet stream" << "Done";
}

void TestSettingsViewController::ownStacksLookLikeTheMainOneAndGoWhenClosed()
{
    QFETCH(QString, row);
    QFETCH(QString, title);
    QFETCH(QString, close);
    const qsizetype stacksBefore = main()->findChildren<QSNavigationController *>().size();
    for (const QSize &size : {ScreenshotWriter::Phone, ScreenshotWriter::Tablet}) {
        application_->window()->resize(size);
        openSettings();
        const QColor mainTitle = brightestTitlePixel(main()->navigationBar());
        QVERIFY2(qGray(mainTitle.rgb()) > 230, qPrintable(mainTitle.name()));
        QVERIFY(tap(row));
        QTRY_VERIFY(frontScreen() && frontScreen() != &settings() && frontScreen()->isAppeared());
        Screen *screen = frontScreen();
        QCOMPARE(screen->title(), title);
        QPointer<QSNavigationController> stack = qobject_cast<QSNavigationController *>(screen->parentScreen());
        QVERIFY(stack);
        QVERIFY(stack != main());
        QCOMPARE(stack->navigationBar()->titleLabel()->text(), title);
        // Drawn as the main stack draws its title.
        const QColor shown = brightestTitlePixel(stack->navigationBar());
        QVERIFY2(qGray(shown.rgb()) > 230, qPrintable(shown.name()));
        QCOMPARE(stack->navigationBar()->barStyle(), main()->navigationBar()->barStyle());
        const QString suffix = size == ScreenshotWriter::Phone ? QStringLiteral("-phone") : QStringLiteral("-tablet");
        QVERIFY(application_->window()->grab().save(QDir(ScreenshotWriter::folder())
                                                        .filePath(QStringLiteral("OwnStack-") + QString(title).remove(QLatin1Char(' '))
                                                                  + suffix + QStringLiteral(".png"))));

        QVERIFY(UserDriver::click(UserDriver::button(close)));
        QTRY_VERIFY(settings().isAppeared());
        QTRY_VERIFY(!screen->isAppeared());
        QTRY_VERIFY2(stack.isNull(), "the stack outlived its presentation");
        QCOMPARE(main()->findChildren<QSNavigationController *>().size(), stacksBefore);
        leaveSettings();
    }
}

void TestSettingsViewController::feedbackMailCarriesTheHelperInformation()
{
    RecordingMailComposer composer;
    openSettings();
    // The information carries the time to the second: the tap falls between these two.
    const QString infoBefore = UIDeviceQS::appInfo(CentralAccessFactory::sharedFactory().storedHelperInfo());
    QVERIFY(tap(QStringLiteral("Email me with feedback...")));
    QTRY_COMPARE(composer.drafts.size(), 1);
    const QString infoAfter = UIDeviceQS::appInfo(CentralAccessFactory::sharedFactory().storedHelperInfo());
    const MailDraft draft = composer.drafts.constFirst();
    QCOMPARE(draft.recipients, QStringList{QStringLiteral("feedback@quellmoor.com")});
    QCOMPARE(draft.subject, QStringLiteral("Feedback on Reelcast"));
    QVERIFY(!draft.html);
    QVERIFY2(draft.body.startsWith(QStringLiteral("Hi Quellmoor,\n\n\n\n\n\n")), qPrintable(draft.body));
    const QString info = draft.body.mid(QStringLiteral("Hi Quellmoor,\n\n\n\n\n\n").size());
    QVERIFY2(info == infoBefore || info == infoAfter, qPrintable(info + QStringLiteral("\n---\n") + infoAfter));
}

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

#include "fixtures/MediaMaker.h"
#include "foundation/CT_Section.h"
#include "foundation/ClassyTable.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "foundation/WidgetAlertPresenter.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/movies/StreamMovie.h"
#include "platform/SettingsStore.h"
#include "platform/ui/ActionSheetView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Label.h"
#include "platform/ui/ModalPresenter.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewCellAccessory.h"
#include "player/VideoPictureWidget.h"
#include "player/vlc/VLCMovieViewController.h"
#include "screens/NetworkLinkController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/LogCapture.h"
#include "support/MovieSideHubScreens.h"
#include "support/PlaybackHttpServer.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using Streams = QList<std::shared_ptr<StreamMovie>>;

// The internet streams screen, presented from the drawer root as the menu presents it: playing
// typed addresses, the history's rows, editing and deleting them.
class TestNetworkLinkController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void aValidAddressPlaysAndIsRemembered_data();
    void aValidAddressPlaysAndIsRemembered();
    void aKeptAddressIsReplacedByTyping();
    void addressesThatAreNoStreamsSayDoh_data();
    void addressesThatAreNoStreamsSayDoh();
    void sectionsFollowDebugMode_data();
    void sectionsFollowDebugMode();
    void deletingRemovesFromTheSyncedHistory();
    void renamingThroughTheAccessory_data();
    void renamingThroughTheAccessory();
    void passwordsAreNeverShownOrLogged();

private:
    void present();
    void type(QSInsetTextField *field, const QString &text);
    NetworkLinkController &screen() const { return NetworkLinkController::sharedInstance(); }
    ClassyTable *table() const { return screen().table(); }
    static QStringList historyAddresses();

    QTemporaryDir media_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<MovieSideHubScreens> hubScreens_;
    std::unique_ptr<WidgetAlertPresenter> alerts_;
    std::unique_ptr<ModalPresenter> presenter_;
};

void TestNetworkLinkController::initTestCase()
{
    Animations::setEnabled(false);
    QVERIFY(media_.isValid());
    MediaMaker::ClipOptions clip;
    clip.seconds = 3;
    QVERIFY(MediaMaker::makeClip(media_.filePath(QStringLiteral("clip.ts")), clip));
}

void TestNetworkLinkController::init()
{
    root_ = std::make_unique<TempDataRoot>();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    LibraryFactories::install();
    hubScreens_ = std::make_unique<MovieSideHubScreens>();
    alerts_ = std::make_unique<WidgetAlertPresenter>();
    QSWindow &window = QSWindow::sharedInstance();
    window.resize(ScreenshotWriter::Phone);
    window.setRootScreen(HubController::sharedInstance().drawerController());
    presenter_ = std::make_unique<ModalPresenter>(&window);
    ScreenPresenter::setCurrent(presenter_.get());
    window.makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void TestNetworkLinkController::cleanup()
{
    NetworkLinkController::resetForTesting();
    VLCMovieViewController::resetSharedForTesting();
    HubController::resetForTesting();
    ScreenPresenter::setCurrent(nullptr);
    presenter_.reset();
    QSWindow::resetForTesting();
    alerts_.reset();
    hubScreens_.reset();
    MovieController::resetForTesting();
    LibraryFactories::uninstall();
    CentralAccessFactory::resetForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

QStringList TestNetworkLinkController::historyAddresses()
{
    QStringList addresses;
    for (const auto &stream : MovieController::sharedInstance().previousStreams())
        addresses << StreamMovie::absoluteString(stream->movieURL());
    return addresses;
}

void TestNetworkLinkController::present()
{
    HubController::sharedInstance().showNetworkStreamPicker();
    QTRY_VERIFY(screen().isAppeared());
    QCOMPARE(screen().title(), QStringLiteral("Open internet stream"));
    QVERIFY(QTest::qWaitForWindowExposed(table()));
}

void TestNetworkLinkController::type(QSInsetTextField *field, const QString &text)
{
    QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
}

void TestNetworkLinkController::aValidAddressPlaysAndIsRemembered_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("without a name") << QString() << "127.0.0.1";
    QTest::newRow("with a name") << "Holiday" << "Holiday";
}

void TestNetworkLinkController::aValidAddressPlaysAndIsRemembered()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    PlaybackHttpServer server(media_.path());
    const QUrl address = server.url(QStringLiteral("clip.ts"));
    present();
    QCOMPARE(screen().URLField()->lineEdit()->placeholderText(), QStringLiteral("Enter an internet address to play"));
    QCOMPARE(screen().nameField()->lineEdit()->placeholderText(),
             QStringLiteral("Enter an name for your stream (optional)"));
    type(screen().URLField(), address.toString());
    if (!name.isEmpty())
        type(screen().nameField(), name);
    QTest::mouseClick(screen().playButton(), Qt::LeftButton);

    VLCMovieViewController *player = VLCMovieViewController::sharedInstance();
    HubController &hub = HubController::sharedInstance();
    QTRY_VERIFY(!screen().isAppeared());
    QTRY_COMPARE(hub.mainNavController()->topViewController(), player);
    QTRY_VERIFY_WITH_TIMEOUT(player->pictureView()->framesPresented() > 0, 20000);
    QVERIFY(server.requested.contains(QStringLiteral("clip.ts")));
    QCOMPARE(historyAddresses(), QStringList{address.toString()});
    // Leaving the player as a user does.
    QTest::keyClick(player->view(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(hub.mainNavController()->topViewController() != player, 20000);

    // Remembered across a restart: a new controller reads the synced history back.
    MovieController::resetForTesting();
    const Streams history = MovieController::sharedInstance().previousStreams();
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.first()->title(), title);
    present();
    QCOMPARE(table()->ct_sections().first()->title(), NetworkLinkController::PreviousStreamsTitle);
    QCOMPARE(TableReading::rowTitles(table()), QStringList{title});
    QCOMPARE(TableReading::cellTitled(table(), title)->detailTextLabel()->text(), address.toString());
    if (!name.isEmpty())
        QVERIFY(ScreenshotWriter::writePhoneAndTablet(&QSWindow::sharedInstance(), QStringLiteral("NetworkLink")));
}

// The address field keeps the address played last; opened again, the screen gives the field the
// keys with that address selected, so that an address typed at once (and sent with Return)
// replaces it rather than being added to its end.
void TestNetworkLinkController::aKeptAddressIsReplacedByTyping()
{
    QVERIFY(QFile::exists(media_.filePath(QStringLiteral("again.ts")))
            || QFile::copy(media_.filePath(QStringLiteral("clip.ts")), media_.filePath(QStringLiteral("again.ts"))));
    PlaybackHttpServer server(media_.path());
    const QStringList addresses{server.url(QStringLiteral("clip.ts")).toString(),
                                server.url(QStringLiteral("again.ts")).toString()};
    HubController &hub = HubController::sharedInstance();
    QStringList played;
    for (const QString &address : addresses) {
        present();
        QLineEdit *field = screen().URLField()->lineEdit();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
        QTest::keyClicks(field, address);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(!screen().isAppeared());
        played.prepend(address);
        QTRY_COMPARE_WITH_TIMEOUT(historyAddresses().size(), int(played.size()), 20000);
        QCOMPARE(historyAddresses(), played);
        VLCMovieViewController *player = VLCMovieViewController::sharedInstance();
        QTRY_COMPARE(hub.mainNavController()->topViewController(), player);
        QTest::keyClick(player->view(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(hub.mainNavController()->topViewController() != player, 20000);
    }
    present();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(screen().URLField()->lineEdit()));
    QCOMPARE(screen().URLField()->lineEdit()->selectedText(), addresses.last());
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(&QSWindow::sharedInstance(), QStringLiteral("NetworkLink-kept")));
}

void TestNetworkLinkController::addressesThatAreNoStreamsSayDoh_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("words") << "not an address";
    QTest::newRow("a local file") << "file:///etc/passwd";
    QTest::newRow("a script") << "javascript:alert(1)";
    QTest::newRow("no host") << "http://";
    QTest::newRow("a device") << "v4l2:///dev/video0";
}

void TestNetworkLinkController::addressesThatAreNoStreamsSayDoh()
{
    QFETCH(QString, text);
    present();
    type(screen().URLField(), text);
    QTest::mouseClick(screen().playButton(), Qt::LeftButton);
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    AlertView *doh = AlertView::visibleAlerts().constFirst();
    QCOMPARE(doh->title(), QStringLiteral("Doh!"));
    QCOMPARE(doh->message(), QStringLiteral("Sorry, that stream address is invalid."));
    QCOMPARE(doh->buttonTitles(), QStringList{QStringLiteral("Ok")});
    QVERIFY(screen().isAppeared());
    QCOMPARE(HubController::sharedInstance().mainNavController()->count(), 1);
    QVERIFY(historyAddresses().isEmpty());
}

void TestNetworkLinkController::sectionsFollowDebugMode_data()
{
    QTest::addColumn<bool>("debugging");
    QTest::addColumn<QStringList>("sections");
    QTest::newRow("debug off") << false << QStringList{"Previous streams"};
    QTest::newRow("debug on") << true << QStringList{"Previous streams", "Debug streams"};
}

void TestNetworkLinkController::sectionsFollowDebugMode()
{
    QFETCH(bool, debugging);
    QFETCH(QStringList, sections);
    NSUserDefaultsQS::setBool(debugging, NetworkLinkController::DebuggingKey);
    present();
    QStringList titles;
    for (const auto &section : table()->ct_sections())
        titles << section->title();
    QCOMPARE(titles, sections);
    // The history is empty: only debug streams have rows.
    QCOMPARE(TableReading::rowTitles(table()).size(), int(MovieController::sharedInstance().debugStreams().size()) * debugging);
    if (debugging)
        QVERIFY(ScreenshotWriter::writePhoneAndTablet(&QSWindow::sharedInstance(), QStringLiteral("NetworkLink-debug")));
}

void TestNetworkLinkController::deletingRemovesFromTheSyncedHistory()
{
    MovieController &controller = MovieController::sharedInstance();
    controller.addStream(std::make_shared<StreamMovie>(QUrl(QStringLiteral("http://127.0.0.1/old.m3u8")), QStringLiteral("Old")));
    controller.addStream(std::make_shared<StreamMovie>(QUrl(QStringLiteral("rtsp://127.0.0.1/new")), QStringLiteral("New")));
    present();
    QCOMPARE(TableReading::rowTitles(table()), (QStringList{QStringLiteral("New"), QStringLiteral("Old")}));
    // The desktop's swipe to delete: the row chosen, then the Delete key.
    table()->setFocus();
    QTest::keyClick(table(), Qt::Key_Down);
    QTest::keyClick(table(), Qt::Key_Delete);
    QTRY_COMPARE(TableReading::rowTitles(table()), QStringList{QStringLiteral("Old")});
    QCOMPARE(historyAddresses(), QStringList{QStringLiteral("http://127.0.0.1/old.m3u8")});
    MovieController::resetForTesting();
    QCOMPARE(historyAddresses(), QStringList{QStringLiteral("http://127.0.0.1/old.m3u8")});
}

void TestNetworkLinkController::renamingThroughTheAccessory_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a new name") << "Match of the day" << "Match of the day";
    // No name: the host, as for a stream typed without one.
    QTest::newRow("an empty name") << "" << "127.0.0.1";
}

void TestNetworkLinkController::renamingThroughTheAccessory()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    MovieController::sharedInstance().addStream(
        std::make_shared<StreamMovie>(QUrl(QStringLiteral("http://127.0.0.1/live.m3u8")), QStringLiteral("Live")));
    present();
    TableViewCell *cell = TableReading::cellTitled(table(), QStringLiteral("Live"));
    QVERIFY(cell);
    QCOMPARE(cell->accessoryType(), TableViewCell::AccessoryType::DetailDisclosureButton);
    auto *accessory = cell->findChild<TableViewCellAccessory *>();
    QVERIFY(accessory && accessory->isVisible());
    QTest::mouseClick(accessory, Qt::LeftButton, {}, accessory->rect().center());
    QTRY_COMPARE(ActionSheetView::visibleSheets().size(), 1);
    ActionSheetView *sheet = ActionSheetView::visibleSheets().constFirst();
    QCOMPARE(sheet->title(), QStringLiteral("Edit internet stream"));
    QCOMPARE(sheet->buttonTitles(), (QStringList{"Edit name", "Edit stream address", "Cancel"}));
    QTest::mouseClick(sheet->button(0), Qt::LeftButton);
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    AlertView *alert = AlertView::visibleAlerts().constFirst();
    QCOMPARE(alert->title(), QStringLiteral("Edit name"));
    QCOMPARE(alert->message(), QStringLiteral("Open internet stream"));
    QCOMPARE(alert->buttonTitles(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Rename")}));
    QLineEdit *field = alert->textFieldAtIndex(0);
    QCOMPARE(field->text(), QStringLiteral("Live"));
    // The user clears the field and types the new name (if any).
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), typed);
    QTest::mouseClick(alert->button(1), Qt::LeftButton);
    QTRY_COMPARE(TableReading::rowTitles(table()), QStringList{shown});
    QCOMPARE(TableReading::cellTitled(table(), shown)->textLabel()->text(), shown);
    MovieController::resetForTesting();
    QCOMPARE(MovieController::sharedInstance().previousStreams().first()->title(), shown);
}

void TestNetworkLinkController::passwordsAreNeverShownOrLogged()
{
    LogCapture log;
    const QUrl secret(QStringLiteral("http://viewer:hunter2@127.0.0.1:9/live.m3u8"));
    MovieController::sharedInstance().addStream(std::make_shared<StreamMovie>(secret, QStringLiteral("Club")));
    present();
    const QString shown = TableReading::cellTitled(table(), QStringLiteral("Club"))->detailTextLabel()->text();
    QCOMPARE(shown, QStringLiteral("http://viewer@127.0.0.1:9/live.m3u8"));

    // Editing the address offers it without the password, and keeps it for the same user.
    auto *accessory = TableReading::cellTitled(table(), QStringLiteral("Club"))->findChild<TableViewCellAccessory *>();
    QTest::mouseClick(accessory, Qt::LeftButton, {}, accessory->rect().center());
    QTRY_COMPARE(ActionSheetView::visibleSheets().size(), 1);
    QTest::mouseClick(ActionSheetView::visibleSheets().constFirst()->button(1), Qt::LeftButton);
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    AlertView *alert = AlertView::visibleAlerts().constFirst();
    QCOMPARE(alert->title(), QStringLiteral("Edit stream address"));
    QCOMPARE(alert->textFieldAtIndex(0)->text(), shown);
    alert->textFieldAtIndex(0)->selectAll();
    QTest::keyClicks(alert->textFieldAtIndex(0), QStringLiteral("http://viewer@127.0.0.1:9/other.m3u8"));
    QTest::mouseClick(alert->button(1), Qt::LeftButton);
    QTRY_COMPARE(TableReading::cellTitled(table(), QStringLiteral("Club"))->detailTextLabel()->text(),
                 QStringLiteral("http://viewer@127.0.0.1:9/other.m3u8"));
    QCOMPARE(historyAddresses(), QStringList{QStringLiteral("http://viewer:hunter2@127.0.0.1:9/other.m3u8")});

    QVERIFY(TableReading::tapRow(table(), QStringLiteral("Club")));
    QTRY_VERIFY(!screen().isAppeared());
    QTRY_VERIFY(log.contains(QStringLiteral("playing stream http://viewer@127.0.0.1:9/other.m3u8")));
    // The player opens it (nothing answers there) and gives up.
    VLCMovieViewController *player = VLCMovieViewController::sharedInstance();
    QTRY_COMPARE(HubController::sharedInstance().mainNavController()->topViewController(), player);
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("playback failed")), 30000);
    for (const QString &line : log.allTexts())
        QVERIFY2(!line.contains(QLatin1String("hunter2")), qPrintable(line));
}

QTEST_MAIN(TestNetworkLinkController)
#include "tst_NetworkLinkController.moc"

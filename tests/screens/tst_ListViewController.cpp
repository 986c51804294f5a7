/*
 * Tests the computers list screen against fakes: a network-service browser the test feeds with
 * found helpers, fake network interfaces, the fake scheduler of SyncedStoresFixture and a news
 * provider that records what it is asked. init installs these fakes and a browser factory before
 * each test. show() then puts the shared list screen in a fresh Window, after which the list's
 * browser is reachable as FakeBrowser::current. Found helpers reach the table only after the
 * scheduler is advanced, so tests advance it by zero before comparing the section structure.
 * cleanup drops the window before resetting the list and the shared factories, so each test starts
 * from empty stores.
 */
#include "foundation/CT_CellController.h"
#include "foundation/CT_Section.h"
#include "foundation/ClassyTable.h"
#include "foundation/NSUserDefaultsQS.h"
#include "helperlink/BonjourServiceFinder.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/NetService.h"
#include "helperlink/NetServiceBrowser.h"
#include "helperlink/Remote.h"
#include "library/controller/MovieController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "screens/ListViewController.h"
#include "screens/shell/HubScreens.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/style/ReelcastIcons.h"
#include "screens/style/UIViewReelcastStyling.h"
#include "platform/ui/RefreshControl.h"
#include "support/Contrast.h"
#include "support/FakeNetworkInterfaces.h"
#include "support/ScreenshotWriter.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QLabel>
#include <QTest>

namespace {

// A service whose resolve and stop do nothing, so helpers the test reports are never looked up on
// the network.
class FakeNetService final : public NetService
{
public:
    using NetService::NetService;
    void resolve() override {}
    void stop() override {}
};

// A network browser the test feeds with found helpers.
class FakeBrowser final : public NetServiceBrowser
{
public:
    // The most recently made browser; the tests reach the list's browser only through it.
    static inline FakeBrowser *current = nullptr;
    FakeBrowser() { current = this; }
    ~FakeBrowser() override
    {
        // Cleared only if it still points here, so a browser destroyed after a newer one was made
        // leaves the newer one reachable.
        if (current == this)
            current = nullptr;
    }
    // Records the type asked for and reports the search as started without searching anything;
    // firstSection checks that the type ends in a dot.
    bool searchForServicesOfType(const QString &type, const QString &) override
    {
        searchedType = type;
        reportWillSearch();
        return true;
    }
    // Reports a helper as found, with a fixed type and domain; the list shows it only after the
    // scheduler's next turn.
    void found(const QString &name)
    {
        instanceFound(name, 2, 0, QStringLiteral("_qs-reelcast._tcp"), QStringLiteral("local"));
    }
    QString searchedType;

protected:
    // Each service the base browser makes for a found name is a FakeNetService.
    std::shared_ptr<NetService> makeService(const QString &name, const QString &type, const QString &domain) override
    {
        return std::make_shared<FakeNetService>(name, type, domain);
    }
};

// An interface that is up and running with a private address: a local network, so with no helpers
// the list shows "Scanning...".
NetworkInterfaceEntry lan()
{
    NetworkInterfaceEntry entry;
    entry.name = QStringLiteral("eth0");
    entry.up = entry.running = true;
    entry.addresses = {QHostAddress(QStringLiteral("192.168.1.20"))};
    return entry;
}

NetworkInterfaceEntry modem()
{
    NetworkInterfaceEntry entry = lan();
    entry.name = QStringLiteral("ppp0");
    // The same interface marked point-to-point, which the list reports as "Not connected to wifi".
    entry.pointToPoint = true;
    return entry;
}

// "section title: row, row" for every section of the table.
QStringList structure(ClassyTable *table)
{
    QStringList lines;
    for (const auto &section : table->ct_sections()) {
        QStringList rows;
        for (const auto &row : section->rows())
            rows << row->title();
        // For example, a section titled "Visible Computers" with rows Den and Study gives "Visible
        // Computers: Den, Study".
        lines << section->title() + QStringLiteral(": ") + rows.join(QStringLiteral(", "));
    }
    return lines;
}

// Counts what the computers list asks of the news.
class RecordingNews final : public HubScreens
{
public:
    Screen *news() override
    {
        // Returns no screen and only counts the calls; refreshes keeps the force flag of each
        // refreshNews call in order.
        ++newsScreensAsked;
        return nullptr;
    }
    void refreshNews(bool force) override { refreshes << force; }
    int newsScreensAsked = 0;
    QList<bool> refreshes;
};

} // namespace

class tst_ListViewController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Styling and icons are installed once for the whole run, not per test.
        UIViewReelcastStyling::styleReelcast();
        ReelcastIcons::install();
    }
    void init()
    {
        // Animations stay off for each test and are turned back on in cleanup.
        Animations::setEnabled(false);
        stores = std::make_unique<SyncedStoresFixture>();
        interfaces = std::make_unique<FakeNetworkInterfaces>();
        // The factory is reset after the fresh stores exist, so the saved remotes it loads come
        // from this test's stores.
        CentralAccessFactory::resetForTesting();
        CentralAccessFactory::sharedFactory().loadSavedRemotes();
        // Every browser the list asks for is a FakeBrowser, which also sets FakeBrowser::current.
        ListViewController::setBrowserFactory([] { return std::make_unique<FakeBrowser>(); });
        // The set-up screen is not this test's business.
        NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    }
    void cleanup()
    {
        // The window goes first, while the list it shows as root screen still exists.
        window.reset();
        ListViewController::resetForTesting();
        // An empty factory takes the fake browser out for whatever runs next.
        ListViewController::setBrowserFactory({});
        CentralAccessFactory::resetForTesting();
        MovieController::resetForTesting();
        interfaces.reset();
        stores.reset();
        Animations::setEnabled(true);
    }

    void firstSection_data()
    {
        QTest::addColumn<QList<NetworkInterfaceEntry>>("network");
        QTest::addColumn<QStringList>("helpers");
        QTest::addColumn<QStringList>("expected");
        const QString more = QStringLiteral("More: Settings, Streaming versus playing directly, Help");
        // Rows that follow the status row while no helper has ever been found.
        const QString none = QStringLiteral(", Please Install Helper..., How to connect to your computer?");
        QTest::newRow("no network") << QList<NetworkInterfaceEntry>{} << QStringList{}
                                    << QStringList{"Visible Computers: Not connected to the network" + none, more};
        QTest::newRow("no local network") << QList<NetworkInterfaceEntry>{modem()} << QStringList{}
                                          << QStringList{"Visible Computers: Not connected to wifi" + none, more};
        QTest::newRow("scanning") << QList<NetworkInterfaceEntry>{lan()} << QStringList{}
                                  << QStringList{"Visible Computers: Scanning..." + none, more};
        // Found as Study then Den, listed as Den, Study: the list sorts helpers by name.
        QTest::newRow("helpers in name order") << QList<NetworkInterfaceEntry>{lan()} << QStringList{"Study", "Den"}
                                               << QStringList{"Visible Computers: Den, Study", more};
    }
    void firstSection()
    {
        QFETCH(QList<NetworkInterfaceEntry>, network);
        QFETCH(QStringList, helpers);
        QFETCH(QStringList, expected);
        // Set before show so the list's first build already sees this network state.
        interfaces->list = network;
        show(QSize(375, 667));
        QVERIFY(FakeBrowser::current);
        QCOMPARE(FakeBrowser::current->searchedType, QStringLiteral("_qs-reelcast._tcp."));
        for (const QString &name : helpers)
            FakeBrowser::current->found(name);
        // The browser reports on the next turn of the (fake) scheduler.
        stores->scheduler.advance(0);
        QTRY_COMPARE(structure(list().table()), expected);
        // Rows on screen show the same texts.
        auto *first = list().table()->cellForRowAtIndexPath(IndexPath(0, 0));
        QVERIFY(first);
        // The first row's text is the first name after the title, e.g. "Visible Computers: Den,
        // Study" gives "Den, Study" and then "Den".
        QCOMPARE(first->textLabel()->text(), expected.first().section(QStringLiteral(": "), 1).section(QStringLiteral(", "), 0, 0));
    }

    void installRowNeverReturnsOnceAHelperWasListed()
    {
        interfaces->list = {lan()};
        show(QSize(375, 667));
        FakeBrowser::current->found(QStringLiteral("Den"));
        stores->scheduler.advance(0);
        QTRY_COMPARE(structure(list().table()).first(), QStringLiteral("Visible Computers: Den"));
        // Having listed a helper is kept in the user defaults, which is what keeps the install row
        // away on later builds.
        QVERIFY(NSUserDefaultsQS::boolForKey(ListViewController::HaveFoundRemoteKey));
        // Gone from the network, and the list shown again: no install row.
        window->hide();
        window->show();
        // The expected line keeps the "How to connect" row but has no "Please Install Helper..."
        // row.
        QTRY_COMPARE(structure(list().table()).first(),
                     QStringLiteral("Visible Computers: Scanning..., How to connect to your computer?"));
    }

    void savedRemotesAreCheckedAtMostEveryTenSeconds()
    {
        interfaces->list = {lan()};
        auto remote = std::make_shared<Remote>();
        remote->setIsSavedRemote(true);
        remote->setName(QStringLiteral("Office"));
        remote->setHost(QStringLiteral("127.0.0.1:9"));
        remote->save();
        show(QSize(1024, 768));
        QTRY_VERIFY(structure(list().table()).contains(QStringLiteral("Saved Remotes: Office")));
        // One check 0.5 s after the first rebuild, however many rebuilds follow within 10 s.
        const int pendingAfterFirst = stores->scheduler.pendingCount();
        for (int i = 0; i < 5; ++i)
            list().initialiseTableStructure();
        QCOMPARE(stores->scheduler.pendingCount(), pendingAfterFirst);
        stores->scheduler.advance(10000);
        const int before = stores->scheduler.pendingCount();
        list().initialiseTableStructure();
        QCOMPARE(stores->scheduler.pendingCount(), before + 1);
    }

    void choosingAHelperMakesItCurrent()
    {
        interfaces->list = {lan()};
        show(QSize(375, 667));
        FakeBrowser::current->found(QStringLiteral("Den"));
        stores->scheduler.advance(0);
        QTRY_COMPARE(structure(list().table()).first(), QStringLiteral("Visible Computers: Den"));
        ClassyTable *table = list().table();
        TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(0, 0));
        QVERIFY(cell);
        // A click at the cell's centre chooses the helper; the scheduler is turned once more so
        // the choice can take effect.
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        stores->scheduler.advance(0);
        QTRY_VERIFY(CentralAccessFactory::sharedFactory().currentRemote());
        QCOMPARE(CentralAccessFactory::sharedFactory().currentRemote()->name(), QStringLiteral("Den"));
    }

    void pullingDownRescansAndTheSpinnerStops_data()
    {
        QTest::addColumn<bool>("helperListed");
        QTest::newRow("scanning: the 3 s timer stops it") << false;
        QTest::newRow("helpers listed: the rebuild stops it") << true;
    }
    void pullingDownRescansAndTheSpinnerStops()
    {
        QFETCH(bool, helperListed);
        interfaces->list = {lan()};
        show(QSize(375, 667));
        if (helperListed) {
            FakeBrowser::current->found(QStringLiteral("Den"));
            stores->scheduler.advance(0);
            QTRY_COMPARE(structure(list().table()).first(), QStringLiteral("Visible Computers: Den"));
        }
        TableViewCell *first = list().table()->cellForRowAtIndexPath(IndexPath(0, 0));
        QVERIFY(first);
        // Press near the top of the first row and drag 120 px down in 10 px steps, far enough that
        // the list offers "Release to refresh".
        QTest::mousePress(first, Qt::LeftButton, {}, QPoint(100, 10));
        for (int d = 10; d <= 120; d += 10)
            QTest::mouseMove(first, QPoint(100, 10 + d));
        // The line saying what letting go does reads on the list's dark ground.
        QLabel *line = nullptr;
        for (QLabel *label : list().table()->findChildren<QLabel *>())
            if (label->isVisible() && label->text() == QStringLiteral("Release to refresh"))
                line = label;
        QVERIFY(line);
        // The label's drawing must reach at least 3:1 against what is behind it.
        const double contrast = Contrast::ofDrawing(Contrast::shownOf(line), line->rect(), 1);
        QVERIFY2(contrast >= 3, qPrintable(QString::number(contrast)));
        if (helperListed)
            QVERIFY(window->grab().save(QDir(ScreenshotWriter::folder()).filePath(QStringLiteral("ListViewController-pulled-phone.png"))));
        QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(100, 130));
        // Letting go after the pull starts the refresh spinner.
        QVERIFY(list().refreshControl()->isRefreshing());
        // The drag chose nothing.
        QVERIFY(!CentralAccessFactory::sharedFactory().currentRemote());
        if (helperListed) {
            // The search starts again; the rebuild that lists the helper found again ends the spinner.
            QVERIFY(FakeBrowser::current);
            FakeBrowser::current->found(QStringLiteral("Den"));
            stores->scheduler.advance(0);
            QTRY_COMPARE(structure(list().table()).first(), QStringLiteral("Visible Computers: Den"));
            QVERIFY(!list().refreshControl()->isRefreshing());
            return;
        }
        // A changed remote list with still no helper does not end the spinner; only the timer
        // does, at 2900 ms not yet, at 3000 ms it stops.
        list().remoteListChanged();
        QVERIFY(list().refreshControl()->isRefreshing());
        stores->scheduler.advance(2900);
        QVERIFY(list().refreshControl()->isRefreshing());
        stores->scheduler.advance(100);
        QVERIFY(!list().refreshControl()->isRefreshing());
        // F5 from the keyboard asks the same.
        QTest::keyClick(list().table(), Qt::Key_F5);
        // Checked right after the timer stopped the spinner, so it is the key that starts it
        // again.
        QVERIFY(list().refreshControl()->isRefreshing());
    }

    void newsAreAskedForOnceTheScreenIsMade()
    {
        RecordingNews news;
        HubScreens::install(&news);
        show(QSize(375, 667));
        // Showing the screen asks for the news screen once and refreshes once without forcing;
        // showing it again asks for no further refresh.
        QCOMPARE(news.newsScreensAsked, 1);
        QCOMPARE(news.refreshes, QList<bool>{false});
        window->hide();
        window->show();
        QCOMPARE(news.refreshes, QList<bool>{false});
        // Removes the recorder, whose object goes out of scope when the test ends.
        HubScreens::install(nullptr);
    }

    void screenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("phone") << ScreenshotWriter::Phone << QStringLiteral("phone");
        QTest::newRow("tablet") << ScreenshotWriter::Tablet << QStringLiteral("tablet");
    }
    void screenshots()
    {
        QFETCH(QSize, size);
        QFETCH(QString, suffix);
        interfaces->list = {lan()};
        auto remote = std::make_shared<Remote>();
        remote->setIsSavedRemote(true);
        remote->setName(QStringLiteral("Office"));
        remote->setHost(QStringLiteral("127.0.0.1:9"));
        remote->save();
        // Built by hand instead of through show(), with the list inside a navigation stack so the
        // shots include its bar.
        window = std::make_unique<Window>();
        window->resize(size);
        auto *stack = new QSNavigationController(&list(), window.get());
        window->setRootScreen(stack);
        window->makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        FakeBrowser::current->found(QStringLiteral("Study"));
        FakeBrowser::current->found(QStringLiteral("Den"));
        stores->scheduler.advance(0);
        // Both helpers must be listed, in name order, before the picture is taken.
        QTRY_COMPARE(structure(list().table()).first(), QStringLiteral("Visible Computers: Den, Study"));
        const QString path = QDir(ScreenshotWriter::folder())
                                 .filePath(QStringLiteral("ListViewController-") + suffix + QStringLiteral(".png"));
        QVERIFY(window->grab().save(path));
    }

private:
    // The shared list screen outlives each test; cleanup resets it.
    ListViewController &list() { return ListViewController::sharedInstance(); }
    void show(const QSize &size)
    {
        window = std::make_unique<Window>();
        window->resize(size);
        // The list itself is the root screen here, with no navigation stack around it.
        window->setRootScreen(&list());
        window->makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Holds the fake scheduler the tests advance by hand.
    std::unique_ptr<SyncedStoresFixture> stores;
    std::unique_ptr<FakeNetworkInterfaces> interfaces;
    std::unique_ptr<Window> window;
};

QTEST_MAIN(tst_ListViewController)
#include "tst_ListViewController.moc"

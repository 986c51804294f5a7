/*
 * Tests BrowseViewController, the folder browser, against a SampleHelper serving a temporary tree
 * with Films (holding Extras, clip.mp4, other.mkv), Music and intro.mp4. The browser shows one
 * DirectoryView per page of its LazyPagedScrollView; currentPage takes the one on the scroller's
 * current page, and structure flattens its sections into the "title: row, row" lines the checks
 * compare. Taps and toolbar clicks act only once the fixture's fake scheduler is advanced, which
 * each helper does right after clicking. RecordingHubScreens stands in for the bookmarks and
 * streams screens and records Dropbox picks. Each test gets fresh stores, helper and remote, whose
 * current folder starts at the helper's root.
 */
#include "fixtures/SampleHelper.h"
#include "foundation/CT_CellController.h"
#include "foundation/CT_Section.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/controller/LibraryFactories.h"
#include "library/movies/Directory.h"
#include "platform/ui/Animations.h"
#include "platform/ui/LazyPagedScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "screens/style/UIViewReelcastStyling.h"
#include "screens/BrowseViewController.h"
#include "screens/DirectoryView.h"
#include "screens/shell/HubScreens.h"
#include "screens/shell/PlaceholderScreen.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/style/ReelcastIcons.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewSearchBar.h"
#include "platform/ui/TableViewSearchController.h"
#include "platform/ui/Toolbar.h"
#include "support/ScreenshotWriter.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

// The screens the browser reaches through the hub: plain stand-ins, and the Dropbox picks made.
class RecordingHubScreens final : public HubScreens
{
public:
    // Plain placeholders, so tests can compare the top of the navigation stack with them by
    // address.
    RecordingHubScreens()
        : bookmarksScreen(QStringLiteral("Bookmarks"), QStringLiteral("bookmarks"))
        , streamsScreen(QStringLiteral("Streams"), QStringLiteral("streams"))
    {
    }
    Screen *bookmarks() override { return &bookmarksScreen; }
    Screen *networkStreamPicker() override { return &streamsScreen; }
    // Records the call instead of opening anything; the Dropbox test checks the screen passed and
    // the flag.
    void pickDropbox(Screen *from, bool dismissAfterSelection) override
    {
        dropboxPicks.append({from, dismissAfterSelection});
    }

    PlaceholderScreen bookmarksScreen;
    PlaceholderScreen streamsScreen;
    QList<QPair<Screen *, bool>> dropboxPicks;
};

// "title: row, row" for every section of a page.
QStringList structure(DirectoryView *page)
{
    // Example: a root page gives "<root>: Up..", ": Films, Music" and ": intro.mp4", its later
    // sections having empty titles.
    QStringList lines;
    for (const auto &section : page->ct_sections()) {
        QStringList rows;
        for (const auto &row : section->rows())
            rows << row->title();
        lines << section->title() + QStringLiteral(": ") + rows.join(QStringLiteral(", "));
    }
    return lines;
}

} // namespace

class tst_BrowseViewController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The looks the application sets up at launch.
        UIViewReelcastStyling::styleReelcast();
        // Installed once for the run, before any toolbar is built.
        ReelcastIcons::install();
    }
    void init()
    {
        // Turned off for each test and on again at the end of cleanup.
        Animations::setEnabled(false);
        stores = std::make_unique<SyncedStoresFixture>();
        QSCloudDefaults::addDefault(true, QStringLiteral("QSSavePasswords"));
        // Reset before anything is installed, so no remote from an earlier test is still current.
        CentralAccessFactory::resetForTesting();
        LibraryFactories::install();
        const QString root = folders.path() + QStringLiteral("/root");
        for (const QString &folder : {QStringLiteral("Films/Extras"), QStringLiteral("Music")})
            QVERIFY(QDir().mkpath(root + QLatin1Char('/') + folder));
        for (const QString &name : {QStringLiteral("Films/clip.mp4"), QStringLiteral("Films/other.mkv"),
                                    QStringLiteral("intro.mp4")}) {
            QFile touch(root + QLatin1Char('/') + name);
            QVERIFY(touch.open(QIODevice::WriteOnly));
        }
        SampleHelper::Options options;
        // The helper wants "pw", the same password stored for the remote's id below.
        options.password = QStringLiteral("pw");
        options.rootFolder = root;
        options.jobsFolder = folders.path() + QStringLiteral("/jobs");
        helper = std::make_unique<SampleHelper>(options);
        QVERIFY(helper->start());
        remote = std::make_shared<Remote>();
        remote->setIsSavedRemote(true);
        remote->setHost(helper->baseUrl());
        // Stored for the remote's id before the remote is made current.
        CentralAccessFactory::sharedFactory().setPassword(QStringLiteral("pw"), remote->remoteId());
        CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
        // Every test starts at the helper's root unless it sets another folder.
        remote->setCurrentDir(helper->rootFolder(), false);
        hubScreens = std::make_unique<RecordingHubScreens>();
        // Installed so the browser's toolbar reaches the recorders; cleanup uninstalls it before
        // deleting them.
        HubScreens::install(hubScreens.get());
    }
    void cleanup()
    {
        // The window goes first, since it holds the shared browser as its screen, and the browser
        // is reset after it.
        window.reset();
        BrowseViewController::resetForTesting();
        HubScreens::install(nullptr);
        hubScreens.reset();
        LibraryFactories::uninstall();
        CentralAccessFactory::resetForTesting();
        remote.reset();
        helper.reset();
        stores.reset();
        Animations::setEnabled(true);
    }

    void walksFoldersAndGoesUp_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("upKey");
        QTest::addColumn<int>("modifiers");
        // The two ways up: Backspace at phone size, Alt+Up at tablet size.
        QTest::newRow("phone, Backspace") << QSize(375, 667) << int(Qt::Key_Backspace) << int(Qt::NoModifier);
        QTest::newRow("tablet, Alt+Up") << QSize(1024, 768) << int(Qt::Key_Up) << int(Qt::AltModifier);
    }
    void walksFoldersAndGoesUp()
    {
        QFETCH(QSize, size);
        QFETCH(int, upKey);
        QFETCH(int, modifiers);
        show(size);
        const QString root = helper->rootFolder();
        // The top folder: its first entry alone under the path, then folders, then files.
        QTRY_COMPARE(structure(currentPage()),
                     (QStringList{root + QStringLiteral(": Up.."), QStringLiteral(": Films, Music"),
                                  QStringLiteral(": intro.mp4")}));
        // Width 375 is under 768, so this saves the "-phone.png" picture; 1024 saves
        // "-tablet.png".
        screenshot(QStringLiteral("BrowseViewController"), size);

        tapRow(QStringLiteral("Films"));
        QTRY_COMPARE(remote->currentDir(), root + QStringLiteral("/Films"));
        QTRY_COMPARE(structure(currentPage()),
                     (QStringList{root + QStringLiteral("/Films: Up.."), QStringLiteral(": Extras"),
                                  QStringLiteral(": clip.mp4, other.mkv")}));
        // The scroller's page index in Films; going up must land on a lower index.
        const int deeper = page().stepScroller()->page();

        QTest::keyClick(currentPage(), Qt::Key(upKey), Qt::KeyboardModifiers(modifiers));
        // The key acts on the scheduler's next turn, like a tap.
        stores->scheduler.advance(0);
        QTRY_COMPARE(remote->currentDir(), root);
        QTRY_VERIFY(page().stepScroller()->page() < deeper);
        QTRY_COMPARE(structure(currentPage()).first(), root + QStringLiteral(": Up.."));
    }

    void upRowGoesUpOneLevel()
    {
        remote->setCurrentDir(helper->rootFolder() + QStringLiteral("/Films"), false);
        show(QSize(375, 667));
        QTRY_COMPARE(structure(currentPage()).first(), helper->rootFolder() + QStringLiteral("/Films: Up.."));
        // The Up.. row goes up exactly one level, from Films to the root.
        tapRow(QStringLiteral("Up.."));
        QTRY_COMPARE(remote->currentDir(), helper->rootFolder());
    }

    void storedOffsetsAreClamped_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("bottom");
        // -1 inserts nothing, so the listing opens at the top; 100000 lies past the content and
        // must be clamped to the scroll bar's maximum.
        QTest::newRow("never seen: top") << -1.0 << false;
        QTest::newRow("beyond the content: bottom") << 100000.0 << true;
    }
    void storedOffsetsAreClamped()
    {
        QFETCH(double, stored);
        QFETCH(bool, bottom);
        QDir rootDir(helper->rootFolder());
        // Forty extra files make the root listing taller than a phone window, so the maximum is
        // above zero.
        for (int i = 0; i < 40; ++i) {
            QFile touch(rootDir.filePath(QStringLiteral("clip%1.mp4").arg(i)));
            QVERIFY(touch.open(QIODevice::WriteOnly));
        }
        // The offsets are one shared store, cleared so nothing from earlier tests is read back.
        DirectoryView::offsetDictionary().clear();
        if (stored >= 0)
            DirectoryView::offsetDictionary().insert(helper->rootFolder(), stored);
        show(QSize(375, 667));
        // Three sections mean the listing has arrived.
        QTRY_VERIFY(structure(currentPage()).size() == 3);
        QTRY_VERIFY(currentPage()->verticalScrollBar()->maximum() > 0);
        // The bottom is waited on, since it needs the laid-out maximum; the top is checked at
        // once.
        if (bottom)
            QTRY_COMPARE(currentPage()->contentOffset(), currentPage()->verticalScrollBar()->maximum());
        else
            QCOMPARE(currentPage()->contentOffset(), 0);
    }

    void toolbarButtonsStandBetweenSpaces()
    {
        show(QSize(375, 667));
        const QList<BarButtonItem *> items = page().toolbar()->items();
        // Eleven items: flexible spaces at indexes 0, 2, ..., 10 and the five buttons at 1, 3, 5,
        // 7 and 9, each with a named image and a visible widget.
        QCOMPARE(items.size(), 11);
        QStringList images;
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(items.at(i)->kind() == BarButtonItem::Kind::FlexibleSpace, i % 2 == 0);
            if (i % 2 == 1) {
                images << items.at(i)->image().name();
                QVERIFY(!items.at(i)->image().isNull());
                QVERIFY(page().toolbar()->widgetForItem(items.at(i))->isVisible());
            }
        }
        QCOMPARE(images, (QStringList{QStringLiteral("750-home.png"), QStringLiteral("qs_drive.png"),
                                      QStringLiteral("729-top-list.png"), QStringLiteral("715-globe.png"),
                                      QStringLiteral("207-dropbox.png")}));
    }

    void toolbarOpensBookmarksStreamsAndDropbox()
    {
        showInStack(QSize(375, 667));
        QTRY_VERIFY(currentPage());
        // Index 5 is the third button, 729-top-list, which opens the bookmarks; 7 is the globe
        // (streams) and 9 is Dropbox.
        clickToolbarButton(5);
        QTRY_COMPARE(stack->topViewController(), &hubScreens->bookmarksScreen);
        // Opening the bookmarks sets "usedFavs" to 1 in this visit's record.
        QCOMPARE(page().browseDict().value(QStringLiteral("usedFavs")), QVariant(1));
        stack->popViewController(false);
        QTRY_COMPARE(stack->topViewController(), &page());
        // Each appearance starts a new visit; streams and Dropbox set no flag.
        QVERIFY(page().browseDict().isEmpty());
        clickToolbarButton(7);
        QTRY_COMPARE(stack->topViewController(), &hubScreens->streamsScreen);
        QVERIFY(page().browseDict().isEmpty());
        stack->popViewController(false);
        QTRY_COMPARE(stack->topViewController(), &page());
        clickToolbarButton(9);
        QCOMPARE(hubScreens->dropboxPicks.size(), 1);
        // The browser itself is passed as the source, with dismissAfterSelection true.
        QCOMPARE(hubScreens->dropboxPicks.first().first, &page());
        QVERIFY(hubScreens->dropboxPicks.first().second);
        QVERIFY(page().browseDict().isEmpty());
    }

    void losingTheLoginPopsTheScreenAbove()
    {
        showInStack(QSize(375, 667));
        QTRY_VERIFY(currentPage());
        // Alone on its stack, the browser stays.
        remote->setAuthed(false);
        QCOMPARE(stack->topViewController(), &page());
        remote->setAuthed(true);
        clickToolbarButton(5);
        QTRY_COMPARE(stack->topViewController(), &hubScreens->bookmarksScreen);
        // Setting authed to true again while the bookmarks are on top pops nothing; only the
        // change to false below pops back to the browser.
        remote->setAuthed(true);
        QCOMPARE(stack->topViewController(), &hubScreens->bookmarksScreen);
        remote->setAuthed(false);
        QTRY_COMPARE(stack->topViewController(), &page());
    }

    void searchFiltersThePageShown()
    {
        show(QSize(375, 667));
        // Three sections mean the root listing has arrived before the search starts.
        QTRY_COMPARE(structure(currentPage()).size(), 3);
        DirectoryView *shown = currentPage();
        QVERIFY(page().searchController());
        // The single search controller uses the bar of the page shown.
        QCOMPARE(page().searchController()->searchBar(), shown->searchBar());
        QLineEdit *field = shown->searchBar()->textField();
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, QStringLiteral("mus"));
        QTRY_VERIFY(shown->searching());
        TableView *results = shown->currentTable();
        // Results show in a table of their own, not in the page.
        QVERIFY(results != shown);
        QStringList found;
        TableViewCell *music = nullptr;
        // With "Music" the only result, the last cell visited is the one clicked below.
        for (int s = 0; s < results->numberOfSections(); ++s) {
            for (int r = 0; r < results->numberOfRowsInSection(s); ++r) {
                music = results->cellForRowAtIndexPath(IndexPath(s, r));
                QVERIFY(music);
                found << music->textLabel()->text();
            }
        }
        QCOMPARE(found, QStringList{QStringLiteral("Music")});
        // Opening a folder from the results ends the search.
        QTest::mouseClick(music, Qt::LeftButton, {}, music->rect().center());
        stores->scheduler.advance(0);
        QTRY_COMPARE(remote->currentDir(), helper->rootFolder() + QStringLiteral("/Music"));
        QTRY_VERIFY(!page().searchController() || !page().searchController()->isActive());
        // The one search controller moved to the new page's bar.
        QTRY_VERIFY(currentPage() && currentPage() != shown);
        // After the folder opens, the same controller uses the new page's bar.
        QTRY_COMPARE(page().searchController()->searchBar(), currentPage()->searchBar());
    }

    void pullingAPageRefreshesTheListings()
    {
        show(QSize(375, 667));
        QTRY_COMPARE(structure(currentPage()).size(), 3);
        QVERIFY(!structure(currentPage()).last().contains(QStringLiteral("late.mp4")));
        // Created after the first listing, so only a refresh can show it.
        QFile late(helper->rootFolder() + QStringLiteral("/late.mp4"));
        QVERIFY(late.open(QIODevice::WriteOnly));
        late.close();
        TableViewCell *first = currentPage()->cellForRowAtIndexPath(IndexPath(0, 0));
        QVERIFY(first);
        // Pressed on the first row and dragged 120 pixels down in 10-pixel steps, released at y
        // 130: a pull, not a tap.
        QTest::mousePress(first, Qt::LeftButton, {}, QPoint(100, 10));
        for (int d = 10; d <= 120; d += 10)
            QTest::mouseMove(first, QPoint(100, 10 + d));
        QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(100, 130));
        stores->scheduler.advance(0);
        // The pull sets "usedRefresh" to 1 in this visit's record.
        QCOMPARE(page().browseDict().value(QStringLiteral("usedRefresh")), QVariant(1));
        QTRY_VERIFY(structure(currentPage()).last().contains(QStringLiteral("late.mp4")));
        // The drag opened nothing.
        QCOMPARE(remote->currentDir(), helper->rootFolder());
    }

    // After a failed listing, the message row, Home and Drives each ask the helper again once it
    // answers: the failed page is listed anew, not kept.
    void failedListingIsAskedForAgain_data()
    {
        QTest::addColumn<bool>("atTop");
        // atTop lists "/" instead of the root; button 1 is Home and 3 is Drives.
        QTest::addColumn<int>("toolbarButton"); // -1: the message row
        QTest::newRow("message row") << false << -1;
        QTest::newRow("home") << false << 1;
        QTest::newRow("drives") << true << 3;
    }
    void failedListingIsAskedForAgain()
    {
        QFETCH(bool, atTop);
        QFETCH(int, toolbarButton);
        // The folder Home (or Drives) leads to, listed while the helper answers 500.
        const QString folder = atTop ? QStringLiteral("/") : helper->rootFolder();
        // Earlier requests are waited out, so the log holds no unanswered request when every path
        // ("*") starts answering 500.
        QTRY_VERIFY(allRequestsAnswered());
        helper->setStatus(QStringLiteral("*"), 500);
        remote->setCurrentDir(folder, false);
        // Asks for the folder again, so the listing fails under the fault.
        remote->reloadBrowsingInfo();
        show(QSize(375, 667));
        QTRY_COMPARE(structure(currentPage()).first(), folder + QStringLiteral(": Couldn't connect"));
        TableViewCell *row = currentPage()->cellForRowAtIndexPath(IndexPath(0, 0));
        QVERIFY(row);
        QCOMPARE(row->detailTextLabel()->text(), QStringLiteral("Tap to open home directory"));
        screenshot(QStringLiteral("BrowseViewController-couldnt-connect"), QSize(375, 667));

        // The same action for both passes: the message row, or Home or Drives.
        auto tap = [&] {
            if (toolbarButton < 0)
                tapRow(QStringLiteral("Couldn't connect"));
            else
                clickToolbarButton(toolbarButton);
        };
        // Still failing: the helper is asked, and the page stays as it was.
        QTRY_VERIFY(allRequestsAnswered());
        // Cleared so the count below holds only what this tap asked: one getpath.
        helper->clearRequestLog();
        tap();
        QTRY_COMPARE(helper->requestCount(QStringLiteral("getpath")), 1);
        QTRY_VERIFY(allRequestsAnswered());
        // While the helper still fails, the message page is kept.
        QCOMPARE(structure(currentPage()).first(), folder + QStringLiteral(": Couldn't connect"));

        // The helper answers again: the same tap lists the folder anew.
        helper->clearFaults();
        helper->clearRequestLog();
        tap();
        QTRY_COMPARE(helper->requestCount(QStringLiteral("getpath")), 1);
        QTRY_VERIFY(helper->requestCount(QStringLiteral("browse")) >= 1);
        QTRY_VERIFY(!structure(currentPage()).join(QLatin1Char('\n')).contains(QStringLiteral("Couldn't connect")));
        QCOMPARE(remote->currentDir(), folder);
        // At "/" the first row is the first component of the helper's root path, e.g. "tmp" for
        // /tmp/x/root; elsewhere it is Up...
        const QString first = atTop ? QDir(helper->rootFolder()).absolutePath().section(QLatin1Char('/'), 1, 1)
                                    : QStringLiteral("Up..");
        QTRY_COMPARE(structure(currentPage()).first(), folder + QStringLiteral(": ") + first);
        screenshot(QStringLiteral("BrowseViewController-after-failure"), QSize(375, 667));
    }

private:
    // The one shared browser every test drives.
    BrowseViewController &page() { return BrowseViewController::sharedInstance(); }
    DirectoryView *currentPage()
    {
        LazyPagedScrollView *scroller = page().stepScroller();
        // Null while the scroller does not exist yet, or when the page's view is not a
        // DirectoryView.
        return scroller ? qobject_cast<DirectoryView *>(scroller->viewForPage(scroller->page())) : nullptr;
    }
    void tapRow(const QString &title)
    {
        DirectoryView *table = currentPage();
        QVERIFY(table);
        for (int s = 0; s < table->ct_sections().size(); ++s) {
            const auto &rows = table->ct_sections().at(s)->rows();
            for (int r = 0; r < rows.size(); ++r) {
                if (rows.at(r)->title() != title)
                    continue;
                TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(s, r));
                QVERIFY(cell);
                QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
                // A tap acts on the next turn of the (fake) scheduler.
                stores->scheduler.advance(0);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no row ") + title));
    }
    void show(const QSize &size)
    {
        window = std::make_unique<Window>();
        window->resize(size);
        window->setRootScreen(&page());
        window->makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void showInStack(const QSize &size)
    {
        window = std::make_unique<Window>();
        window->resize(size);
        // The stack has the window as parent and goes with it; the QPointer member then reads
        // null.
        stack = new QSNavigationController(&page(), window.get());
        window->setRootScreen(stack);
        window->makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void clickToolbarButton(int index)
    {
        QWidget *button = page().toolbar()->widgetForItem(page().toolbar()->items().at(index));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        stores->scheduler.advance(0);
    }
    bool allRequestsAnswered() const
    {
        const auto log = helper->requestLog();
        return std::all_of(log.cbegin(), log.cend(), [](const auto &request) { return request.status != 0; });
    }
    void screenshot(const QString &name, const QSize &size)
    {
        const QString dir = ScreenshotWriter::folder();
        // 768 pixels or wider counts as tablet: 1024 does, 375 does not.
        const QString suffix = size.width() >= 768 ? QStringLiteral("-tablet.png") : QStringLiteral("-phone.png");
        QVERIFY(window->grab().save(dir + QLatin1Char('/') + name + suffix));
    }

    QTemporaryDir folders;
    std::unique_ptr<SyncedStoresFixture> stores;
    std::unique_ptr<SampleHelper> helper;
    std::shared_ptr<Remote> remote;
    std::unique_ptr<Window> window;
    std::unique_ptr<RecordingHubScreens> hubScreens;
    // Guarded, since the stack dies with the window it belongs to.
    QPointer<QSNavigationController> stack;
};

QTEST_MAIN(tst_BrowseViewController)
#include "tst_BrowseViewController.moc"

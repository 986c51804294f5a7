/*
 * Tests the shared BookmarkViewController, the list of saved folders for the current remote,
 * pushed onto the hub's main navigation stack above a placeholder browser screen. Each test seeds
 * the remote's bookmarks and saves them, may set a current folder, pushes the screen, and drives
 * its table by taps, keys or the editing minus control. It then checks both the row titles shown
 * and what a freshly loaded SavedRemotes reads back. init builds a temporary data root, group
 * defaults, library factories and one saved remote made current before the window shows, and
 * cleanup resets those shared instances so each test starts from nothing.
 */
#include "foundation/ClassyTable.h"
#include "foundation/QSGroupUserDefaults.h"
#include "foundation/WidgetAlertPresenter.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "helperlink/SavedRemotes.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "platform/SettingsStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewCellEditingControl.h"
#include "screens/BookmarkViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/PlaceholderScreen.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/HubWindow.h"
#include "support/MovieSideHubScreens.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QTest>

// The bookmarks of the current helper, pushed above the folder browser.
class TestBookmarkViewController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void addingTheCurrentFolder_data();
    void addingTheCurrentFolder();
    void aBookmarkOpensItsFolder();
    void deletingABookmark();
    void theMinusAsksAndOnlyDeleteDeletes_data();
    void theMinusAsksAndOnlyDeleteDeletes();

private:
    void push();
    QStringList stored() const;
    ClassyTable *table() const { return BookmarkViewController::sharedInstance().table(); }

    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<MovieSideHubScreens> hubScreens_;
    std::unique_ptr<WidgetAlertPresenter> alerts_;
    std::shared_ptr<Remote> remote_;
    PlaceholderScreen *browser_ = nullptr;
};

void TestBookmarkViewController::initTestCase()
{
    // Turned off once for the whole run, so pushes, inserted rows and alerts settle without
    // transition time.
    Animations::setEnabled(false);
}

void TestBookmarkViewController::init()
{
    // Created first and reset last in cleanup, so it outlives everything the test may write.
    root_ = std::make_unique<TempDataRoot>();
    QSGroupUserDefaults::resetForTesting();
    // The test stops here when group defaults for this id cannot be had.
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    LibraryFactories::install();
    CentralAccessFactory::sharedFactory().loadSavedRemotes();
    remote_ = std::make_shared<Remote>();
    // Marked saved and saved, so stored() can find this remote's bookmarks again by its remoteId.
    remote_->setIsSavedRemote(true);
    remote_->setHost(QStringLiteral("127.0.0.1:54341"));
    remote_->setName(QStringLiteral("Den"));
    remote_->save();
    // Made current, so the bookmarks screen lists this remote's folders.
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote_);
    hubScreens_ = std::make_unique<MovieSideHubScreens>();
    alerts_ = std::make_unique<WidgetAlertPresenter>();
    QVERIFY(HubWindow::show(ScreenshotWriter::Phone));
    // browser_ has the test object as parent, which lives for the whole run, so cleanup deletes it
    // explicitly each time; it is pushed without animation as the screen the bookmarks stand
    // above.
    browser_ = new PlaceholderScreen(QStringLiteral("Browse"), QStringLiteral("the folder browser"), this);
    HubController::sharedInstance().mainNavController()->pushViewController(browser_, false, 1);
}

void TestBookmarkViewController::cleanup()
{
    HubController::resetForTesting();
    QSWindow::resetForTesting();
    BookmarkViewController::resetForTesting();
    // The shared hub, window and bookmarks screen are reset before browser_ is deleted.
    delete browser_;
    alerts_.reset();
    hubScreens_.reset();
    remote_.reset();
    MovieController::resetForTesting();
    LibraryFactories::uninstall();
    CentralAccessFactory::resetForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void TestBookmarkViewController::push()
{
    BookmarkViewController &bookmarks = BookmarkViewController::sharedInstance();
    // Pushed with animation, so the wait below must let the push finish.
    HubController::sharedInstance().mainNavController()->pushViewController(&bookmarks, true, 1);
    QTRY_VERIFY(bookmarks.isAppeared());
    QCOMPARE(bookmarks.title(), QStringLiteral("Bookmarks"));
    // Taps and key clicks need the table actually on screen.
    QVERIFY(QTest::qWaitForWindowExposed(table()));
}

// As a new start reads them back.
QStringList TestBookmarkViewController::stored() const
{
    // A separate SavedRemotes loaded afresh, so only what was persisted counts; with no entry for
    // the id the result is an empty list.
    SavedRemotes reread;
    reread.load();
    const auto list = reread.bookmarksForId(remote_->remoteId());
    return list ? *list : QStringList();
}

void TestBookmarkViewController::addingTheCurrentFolder_data()
{
    // rows are the titles expected after the tap, alert is the alert's title (empty for none) and
    // after is the stored list. In "newest first", /Films/New joins /Movies/Old in front, giving
    // rows add, New, Old. In "differs only in case", /movies/KIDS counts as /Movies/Kids, so
    // "Oops!" shows and nothing changes.
    QTest::addColumn<QStringList>("bookmarks");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QStringList>("after");
    // The add row is always first, ahead of the bookmarks.
    const QString add = BookmarkViewController::AddRowTitle;
    QTest::newRow("first bookmark") << QStringList{} << "/Movies/Kids" << QStringList{add, "Kids"} << QString()
                                    << QStringList{"/Movies/Kids"};
    QTest::newRow("newest first") << QStringList{"/Movies/Old"} << "/Films/New" << QStringList{add, "New", "Old"}
                                  << QString() << QStringList{"/Films/New", "/Movies/Old"};
    QTest::newRow("differs only in case") << QStringList{"/Movies/Kids"} << "/movies/KIDS" << QStringList{add, "Kids"}
                                          << "Oops!" << QStringList{"/Movies/Kids"};
    QTest::newRow("no current folder") << QStringList{"/Movies/Kids"} << QString() << QStringList{add, "Kids"}
                                       << QString() << QStringList{"/Movies/Kids"};
}

void TestBookmarkViewController::addingTheCurrentFolder()
{
    QFETCH(QStringList, bookmarks);
    QFETCH(QString, current);
    QFETCH(QStringList, rows);
    QFETCH(QString, alert);
    QFETCH(QStringList, after);
    *remote_->bookmarks() = bookmarks;
    remote_->saveBookmarks();
    // An empty current skips setCurrentDir, leaving the remote without a current folder, so the
    // tap adds nothing.
    if (!current.isEmpty())
        remote_->setCurrentDir(current, false);
    push();
    // One row per bookmark plus the add row, before anything is tapped.
    QCOMPARE(TableReading::rowTitles(table()).size(), bookmarks.size() + 1);
    QVERIFY(TableReading::tapRow(table(), BookmarkViewController::AddRowTitle));
    if (alert.isEmpty()) {
        // No alert is checked at once, while an expected alert is waited for.
        QVERIFY(AlertView::visibleAlerts().isEmpty());
    } else {
        QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView *shown = AlertView::visibleAlerts().constFirst();
        QCOMPARE(shown->title(), alert);
        QCOMPARE(shown->message(), QStringLiteral("The current folder is already in your bookmarks"));
        QCOMPARE(shown->buttonTitles(), QStringList{QStringLiteral("Ok")});
    }
    // Waited on, since the new row may appear after the tap returns.
    QTRY_COMPARE(TableReading::rowTitles(table()), rows);
    if (rows.size() > 1)
        QCOMPARE(TableReading::cellTitled(table(), rows.at(1))->detailTextLabel()->text(), after.first());
    QCOMPARE(stored(), after);
    // Only "newest first" has three rows, so only it is pictured.
    if (rows.size() == 3)
        QVERIFY(ScreenshotWriter::writePhoneAndTablet(&QSWindow::sharedInstance(), QStringLiteral("Bookmarks")));
}

void TestBookmarkViewController::aBookmarkOpensItsFolder()
{
    *remote_->bookmarks() = QStringList{QStringLiteral("/Movies/Kids"), QStringLiteral("/Movies/Old")};
    remote_->saveBookmarks();
    remote_->setCurrentDir(QStringLiteral("/Movies"), false);
    push();
    // Though the current folder is /Movies, tapping "Old" pops back to the browser and sets the
    // full stored path.
    QVERIFY(TableReading::tapRow(table(), QStringLiteral("Old")));
    QTRY_COMPARE(HubController::sharedInstance().mainNavController()->topViewController(), browser_);
    QCOMPARE(remote_->currentDir(), QStringLiteral("/Movies/Old"));
}

void TestBookmarkViewController::deletingABookmark()
{
    *remote_->bookmarks() = QStringList{QStringLiteral("/Movies/Kids"), QStringLiteral("/Movies/Old")};
    remote_->saveBookmarks();
    push();
    // The desktop's swipe to delete: the row chosen, then the Delete key.
    table()->setFocus();
    // After two Down presses the selection rests on Kids, the first bookmark, as the result below
    // shows.
    QTest::keyClick(table(), Qt::Key_Down);
    QTest::keyClick(table(), Qt::Key_Down);
    QTest::keyClick(table(), Qt::Key_Delete);
    QTRY_COMPARE(TableReading::rowTitles(table()), (QStringList{BookmarkViewController::AddRowTitle, "Old"}));
    // Storage follows the table: only /Movies/Old remains.
    QCOMPARE(stored(), QStringList{QStringLiteral("/Movies/Old")});
}

// In editing, a bookmark's red minus only asks: the row shows a "Delete" button at its right end
// and stays; the minus again takes the question back; only "Delete" deletes.
void TestBookmarkViewController::theMinusAsksAndOnlyDeleteDeletes_data()
{
    QTest::addColumn<QSize>("size");
    // Both sizes, since the Delete button's place is checked against the row's width.
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

void TestBookmarkViewController::theMinusAsksAndOnlyDeleteDeletes()
{
    QFETCH(QSize, size);
    QSWindow::sharedInstance().resize(size);
    const QStringList both{QStringLiteral("/Movies/Kids"), QStringLiteral("/Movies/Old")};
    *remote_->bookmarks() = both;
    remote_->saveBookmarks();
    push();
    // The Edit button switches the table to editing, where each bookmark row gets its minus
    // control.
    QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Edit"))));
    QTRY_VERIFY(table()->isEditing());
    TableViewCell *row = TableReading::cellTitled(table(), QStringLiteral("Kids"));
    QVERIFY(row);
    // The minus is the row's TableViewCellEditingControl child; it must be visible and on top for
    // a click to reach it.
    auto *minus = row->findChild<TableViewCellEditingControl *>();
    QTRY_VERIFY(minus && minus->isVisible() && UserDriver::onTop(minus));

    QVERIFY(UserDriver::click(minus));
    // The question comes; nothing is deleted before it is answered.
    QTRY_VERIFY(UserDriver::button(QStringLiteral("Delete"))
                && UserDriver::onTop(UserDriver::button(QStringLiteral("Delete"))));
    // The row list and storage are both unchanged while the question is open.
    QCOMPARE(TableReading::rowTitles(table()), (QStringList{BookmarkViewController::AddRowTitle, "Kids", "Old"}));
    QCOMPARE(stored(), both);
    Button *confirm = UserDriver::button(QStringLiteral("Delete"));
    QVERIFY(row->isAncestorOf(confirm));
    // At the row's right end, inside the row.
    const QRect inRow(confirm->mapTo(row, QPoint(0, 0)), confirm->size());
    QVERIFY(row->rect().contains(inRow));
    QVERIFY(inRow.right() >= row->width() - 2);
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(&QSWindow::sharedInstance(), QStringLiteral("Bookmarks-ConfirmDelete")));
    // writePhoneAndTablet pictures both sizes, so the window goes back to this data row's size
    // before the clicks go on.
    QSWindow::sharedInstance().resize(size);

    // The minus again: no question, nothing deleted.
    QVERIFY(UserDriver::click(minus));
    // The second click takes the question back, and storage stays as it was.
    QTRY_VERIFY(!UserDriver::button(QStringLiteral("Delete")));
    QCOMPARE(stored(), both);

    // A third click asks again, and only the Delete button then deletes.
    QVERIFY(UserDriver::click(minus));
    QTRY_VERIFY(UserDriver::button(QStringLiteral("Delete")));
    QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Delete"))));
    QTRY_COMPARE(TableReading::rowTitles(table()), (QStringList{BookmarkViewController::AddRowTitle, "Old"}));
    QCOMPARE(stored(), QStringList{QStringLiteral("/Movies/Old")});
    // The row that takes the place shows no question.
    QVERIFY(!UserDriver::button(QStringLiteral("Delete")));
}

// Runs the slots in declaration order, with init and cleanup around each.
QTEST_MAIN(TestBookmarkViewController)
#include "tst_BookmarkViewController.moc"

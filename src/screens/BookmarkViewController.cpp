/*
 * Builds the bookmarks table for the current remote: a first section holding only the add row,
 * then, when the remote has bookmarks, a second section with one row per saved path, titled by the
 * path's last component. Adding or deleting edits the remote's bookmark list in place, saves it
 * through the remote and rebuilds the whole table. Each appearance also rebuilds it. Row blocks
 * hold a guarded pointer, so a tap that arrives after the screen is gone does nothing.
 */
#include "screens/BookmarkViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/CT_CellController.h"
#include "foundation/ClassyTable.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QuellmoorCellStyler.h"
#include "foundation/UIViewControllerQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/style/ReelcastCellController.h"
#include "screens/style/UIColorReelcast2Styling.h"
#include "screens/style/UIViewReelcastStyling.h"


QS_DEFINE_LOGGING(BookmarkViewController, 7)

namespace {
// A reference to a function-local static, so sharedInstance and resetForTesting read and replace
// the same pointer.
BookmarkViewController *&instance()
{
    static BookmarkViewController *screen = nullptr;
    return screen;
}

// Asked again at every use, so the screen acts on whichever remote the factory holds now; the
// result may be null.
std::shared_ptr<Remote> currentRemote()
{
    return CentralAccessFactory::sharedFactory().currentRemote();
}

// The folder's own name: the last component of the path, whichever separator the helper uses.
QString lastComponent(const QString &path)
{
    // Trailing separators are chopped first. Example: "C:\Movies\" becomes "C:\Movies", the last
    // separator is at index 2, and the name is "Movies". For "/" the size check stops the
    // chopping, the name comes out empty, and "/" itself is returned.
    QString trimmed = path;
    while (trimmed.size() > 1 && (trimmed.endsWith(QLatin1Char('/')) || trimmed.endsWith(QLatin1Char('\\'))))
        trimmed.chop(1);
    // lastIndexOf gives -1 for a separator that is absent, so a bare name gives a cut of -1 and
    // mid(0) returns it whole.
    const qsizetype cut = std::max(trimmed.lastIndexOf(QLatin1Char('/')), trimmed.lastIndexOf(QLatin1Char('\\')));
    const QString name = trimmed.mid(cut + 1);
    return name.isEmpty() ? trimmed : name;
}

} // namespace

BookmarkViewController &BookmarkViewController::sharedInstance()
{
    // Created on first request and kept for the life of the process; only resetForTesting deletes
    // it.
    if (!instance())
        instance() = new BookmarkViewController;
    return *instance();
}

void BookmarkViewController::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

void BookmarkViewController::loadView()
{
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    UIViewReelcastStyling::qsSetBackground(root);
    table_ = ClassyTable::fillingView(root, TableView::Style::Plain);
    QuellmoorCellStyler::styleClassyTable(table_);
}

void BookmarkViewController::viewDidLoad()
{
    QSRotatingVC::viewDidLoad();
    setTitle(QStringLiteral("Bookmarks"));
    navigationItem()->setRightBarButtonItem(editButtonItem());
}

void BookmarkViewController::viewWillAppear(bool animated)
{
    QSRotatingVC::viewWillAppear(animated);
    QSAnalytics::trackScreen(QStringLiteral("BookmarkViewController"));
    // Rebuilt on every appearance, so a change of remote or of its bookmarks shows.
    initialiseStructure();
}

void BookmarkViewController::viewDidDisappear(bool animated)
{
    QSRotatingVC::viewDidDisappear(animated);
    // Leaving the screen drops editing mode without animation, so the screen comes back in normal
    // mode.
    setEditing(false, false);
}

void BookmarkViewController::setEditing(bool editing, bool animated)
{
    QSRotatingVC::setEditing(editing, animated);
    // Calling view() runs loadView first if needed, so table_ exists even when editing is set
    // before the screen was ever shown.
    view();
    table_->TableView::setEditing(editing, true);
}

void BookmarkViewController::initialiseStructure()
{
    view();
    table_->clearContents();
    // One styled prototype; each row is a copy, so rows share its look but get their own title,
    // blocks and images.
    const auto base = ReelcastCellController::create();
    QPointer<BookmarkViewController> self(this);

    table_->addSection(QString());
    auto add = base->copy();
    add->setTitle(AddRowTitle);
    add->setTapBlock([self] {
        if (self)
            self->addCurrentDirectory();
    });
    // Template rendering lets the tint colour recolour both the normal and the highlighted star.
    add->setStylingBlock([](TableViewCell *cell, CT_CellController *) {
        const QColor blue = UIColorReelcast2Styling::blueReelcast();
        cell->imageView()->setTintColor(blue);
        cell->imageView()->setImage(
            Image::named(QStringLiteral("726-star.png")).withRenderingMode(Image::RenderingMode::AlwaysTemplate));
        cell->imageView()->setHighlightedImage(
            Image::named(QStringLiteral("726-star-selected.png")).withRenderingMode(Image::RenderingMode::AlwaysTemplate));
    });
    table_->addRow(add);

    const auto remote = currentRemote();
    // With no remote or no list there is no bookmark section; the add row still shows, but
    // addCurrentDirectory then returns without acting.
    const auto bookmarks = remote ? remote->bookmarks() : nullptr;
    if (bookmarks && !bookmarks->isEmpty()) {
        table_->addSection(QString());
        // List order is row order, and additions are prepended, so the newest bookmark is the top
        // row.
        for (const QString &path : *bookmarks) {
            auto row = base->copy();
            row->setTitle(lastComponent(path));
            row->setSubtitle(path);
            row->setLeftImageName(QStringLiteral("folder.png"));
            row->setEditingStyle(TableView::EditingStyle::Delete);
            // The path is captured by value, so each row opens or deletes its own path.
            row->setTapBlock([self, path] {
                if (self)
                    self->openBookmark(path);
            });
            row->setDeleteBlock([self, path] {
                if (self)
                    self->deleteBookmark(path);
            });
            table_->addRow(row);
        }
    }
    table_->reloadData();
}

void BookmarkViewController::openBookmark(const QString &path)
{
    // Without a remote no folder is set, but the screen is still popped when it sits on a
    // navigation stack.
    if (const auto remote = currentRemote())
        remote->setCurrentDir(path, true);
    if (auto *stack = ancestorScreen<QSNavigationController>())
        stack->popViewController(true);
}

void BookmarkViewController::deleteBookmark(const QString &path)
{
    const auto remote = currentRemote();
    const auto bookmarks = remote ? remote->bookmarks() : nullptr;
    if (!bookmarks)
        return;
    // removeOne drops only the first exact, case-sensitive match. When nothing matches, the list
    // is still saved and the table rebuilt.
    bookmarks->removeOne(path);
    remote->saveBookmarks();
    initialiseStructure();
}

void BookmarkViewController::addCurrentDirectory()
{
    const auto remote = currentRemote();
    const auto bookmarks = remote ? remote->bookmarks() : nullptr;
    const QString folder = remote ? remote->currentDir() : QString();
    // The duplicate test ignores case, so "C:\Movies" and "c:\movies" count as the same folder.
    // The alert returns before anything changes.
    if (bookmarks && !folder.isEmpty()) {
        for (const QString &bookmark : *bookmarks) {
            if (bookmark.compare(folder, Qt::CaseInsensitive) == 0) {
                QSBlockAlertView::alertWithTitle(QStringLiteral("Oops!"),
                                                 QStringLiteral("The current folder is already in your bookmarks"),
                                                 QStringLiteral("Ok"))
                    ->show();
                return;
            }
        }
    }
    // With no remote, no list or no current folder, nothing is added and no alert is shown.
    if (!bookmarks || folder.isEmpty())
        return;
    bookmarks->prepend(folder);
    remote->saveBookmarks();
    initialiseStructure();
}

/*
 * Shows one Directory's browse items as a table, with a centred spinner while the directory loads.
 * A GotInfo notification for the shown directory triggers updateDetails, which sets the spinner
 * and rebuilds the rows in updateTable. redrawTable then restores the scroll offset saved for that
 * path, once per directory. Offsets live in a process-wide hash keyed by path and are saved when
 * the directory changes, when a row is tapped and on destruction. Tapping a row acts on the item's
 * type: play it, open the folder on the current remote, refresh or go home.
 */
#include "screens/DirectoryView.h"

#include "foundation/CT_CellController.h"
#include "foundation/CT_Section.h"
#include "foundation/CustomColouredDisclosure.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/UIImageConvenience.h"
#include "foundation/UIViewQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/movies/BrowseItem.h"
#include "library/movies/Directory.h"
#include "platform/QsFormat.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Spinner.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/UiDevice.h"
#include "screens/BrowseViewController.h"
#include "screens/style/QuellmoorBlueCellStyler.h"
#include "screens/style/UIColorReelcast2Styling.h"

#include <QResizeEvent>

QS_DEFINE_LOGGING(DirectoryView, LogLevelDefault)

QHash<QString, double> &DirectoryView::offsetDictionary()
{
    // Shared by all views and never cleared, so an offset outlives the view that saved it and is
    // found again by a new view opening the same path.
    static QHash<QString, double> offsets;
    return offsets;
}

DirectoryView::DirectoryView(QWidget *parent)
    : ClassyTable(QRect(), Style::Plain, parent)
    , loading_(new Spinner(Spinner::Style::WhiteLarge, this))
{
    loading_->startAnimating();
    QuellmoorBlueCellStyler::styleClassyTable(this);
    auto *footer = new QWidget;
    // The empty 44-point footer adds room below the last row; redrawTable counts its height when
    // finding the furthest offset.
    footer->resize(320, 44);
    setTableFooterView(footer);
    // The observer captures a QPointer, so a notification after deletion is ignored; the
    // destructor also removes the observer.
    QPointer<DirectoryView> self(this);
    NSNotificationCenterQS::addObserver(this, Directory::GotInfoNotification, [self](const Notification &notification) {
        if (self)
            self->directoryUpdated(notification);
    });
}

DirectoryView::~DirectoryView()
{
    // Saved while directory_ is still set, so closing the view remembers where the user was.
    saveScrollOffset();
    NSNotificationCenterQS::removeObserver(this);
}

void DirectoryView::resizeEvent(QResizeEvent *event)
{
    ClassyTable::resizeEvent(event);
    loading_->move((width() - loading_->width()) / 2, (height() - loading_->height()) / 2);
}

void DirectoryView::setDirectory(const std::shared_ptr<Directory> &directory)
{
    // Setting the same directory again keeps the offset state, so the stored offset is not applied
    // a second time.
    if (directory == directory_)
        return;
    saveScrollOffset();
    // Clearing the flag lets the next redraw apply the new path's stored offset once. Rows are not
    // rebuilt here; they wait for the next updateDetails or updateTable.
    haveLoadedOffset_ = false;
    directory_ = directory;
}

void DirectoryView::directoryUpdated(const Notification &notification)
{
    // Notifications for other directories are ignored by comparing the sender with the held raw
    // pointer.
    if (directory_ && notification.object == directory_.get())
        updateDetails();
}

void DirectoryView::updateDetails()
{
    if (directory_ && directory_->loading())
        loading_->startAnimating();
    else
        loading_->stopAnimating();
    updateTable();
}

void DirectoryView::updateTable()
{
    clearContents();
    if (!directory_) {
        reloadData();
        return;
    }
    // Each row is a copy of one template controller.
    auto templateRow = CT_CellController::create();
    addSection(directory_->path());
    int files = 0;
    int folders = 0;
    int added = 0;
    QPointer<DirectoryView> self(this);
    for (int index = 0; index < directory_->browseItemsCount(); ++index) {
        const std::shared_ptr<BrowseItem> item = directory_->browseItemForIndex(index);
        // An index with no item adds no row and is not counted.
        if (!item)
            continue;
        auto row = templateRow->copy();
        row->setTitle(item->name());
        row->setSubtitle(item->subtitle());
        // The row keeps its item: a message row's item is made for the row alone.
        row->setTapBlock([self, item] {
            if (self)
                self->selectedItem(item);
        });
        // The styling block also keeps the item. Playable items get no accessory; others get a
        // white disclosure arrow.
        row->setStylingBlock([item](TableViewCell *cell, CT_CellController *) {
            UIViewQS::safeSetTintColor(cell->imageView(), UIColorReelcast2Styling::blueReelcast());
            cell->imageView()->setImage(UIImageConvenience::templateImageNamed(item->imageName()));
            cell->imageView()->setHighlightedImage(UIImageConvenience::templateImageNamed(item->selectedImageName()));
            cell->setAccessoryView(item->playable() ? std::shared_ptr<QWidget>()
                                                    : CustomColouredDisclosure::accessoryWithColor(Qt::white));
        });
        // The up row counts as neither; the first file opens the files' section.
        if (item->isFile() && !item->upItem()) {
            if (files == 0)
                addSection(QString());
            ++files;
        } else if (!item->upItem()) {
            ++folders;
        }
        addRow(row);
        // After the first row a new untitled section opens. For example, an up row, 3 folders and
        // 2 files give section 0 (the path, holding the up row), section 1 (3 folders) and section
        // 2 (2 files, opened by the first file).
        if (++added == 1)
            addSection(QString());
    }
    // On a pad, more than five files calls indexOnSection for section 2. Otherwise more than five
    // folders calls it for section 1, e.g. 8 folders and 6 files choose 2.
    if (UiDevice::isPad() && added > 0) {
        if (files > 5)
            indexOnSection(2);
        else if (folders > 5)
            indexOnSection(1);
    }
    redrawTable();
}

void DirectoryView::redrawTable()
{
    reloadData();
    // Once the offset is applied for this directory, later redraws keep the user's current scroll
    // position.
    if (haveLoadedOffset_) {
        QSLogInfo("offset loaded already %@", directory_ ? directory_->path() : QString());
        return;
    }
    // Every new listing shows its "Loading" row first: the stored offset waits for the entries, or
    // it would always be clamped to the top of that one row.
    if (directory_ && directory_->browseItemsCount() == 1 && directory_->browseItemForIndex(0)
        && directory_->browseItemForIndex(0)->isLoading())
        return;
    haveLoadedOffset_ = true;
    const double stored = storedScrollOffset();
    const int footer = tableFooterView() ? tableFooterView()->height() : 0;
    const int bottom = static_cast<int>(contentHeight()) + footer - viewport()->height();
    // The stored offset is clamped to the scrollable range. Example: stored 900, content 1000,
    // footer 44, viewport 600 gives bottom 444, so the offset is 444; content shorter than the
    // viewport clamps to 0.
    const int offset = qBound(0, static_cast<int>(stored), qMax(0, bottom));
    setContentOffset(offset, false);
    QSLogInfo("new offset, %f,%@", double(offset), directory_ ? directory_->path() : QString());
}

void DirectoryView::saveScrollOffset()
{
    // A directory with an empty path is never stored.
    if (!directory_ || directory_->path().isEmpty())
        return;
    const double offset = contentOffset();
    QSLogInfo("saving offset: %f, %@", offset, directory_->path());
    offsetDictionary().insert(directory_->path(), offset);
}

double DirectoryView::storedScrollOffset() const
{
    // A path with nothing stored opens at the top, 0.
    return directory_ ? offsetDictionary().value(directory_->path(), 0.0) : 0.0;
}

void DirectoryView::showUpTip()
{
    // The tip is shown only when doOnce allows it for the "directoryUp" key.
    if (!NSUserDefaultsQS::doOnce(QStringLiteral("directoryUp")))
        return;
    QSBlockAlertView::alertWithTitle(QStringLiteral("Tip..."),
                                     QStringLiteral("You can swipe the view to the right to go up a directory"),
                                     QStringLiteral("Ok"))
        ->show();
}

void DirectoryView::selectedItem(const std::shared_ptr<BrowseItem> &item)
{
    saveScrollOffset();
    if (item->upItem())
        showUpTip();
    // The delegate may be gone, so each use checks it, but playFromViewController receives the
    // pointer without a check.
    QPointer<BrowseViewController> browser = browseViewDelegate_;
    if (browser)
        browser->clearSearch();
    const QString type = item->type();
    // Actions are chosen by comparing the type with image names. Any other type does nothing
    // beyond clearing the search.
    if (type == QLatin1String("movie.png") || type == QLatin1String("dvd.png") || type == QLatin1String("diskImage.png")) {
        if (browser)
            browser->didPlay();
        item->playFromViewController(browser);
    } else if (type == QLatin1String("folder.png") || type == QLatin1String("folder-library.png")
               || type == QLatin1String("folder-network.png")) {
        // Opening a folder asks the current remote to change directory; with no current remote the
        // tap does nothing.
        if (auto remote = CentralAccessFactory::sharedFactory().currentRemote())
            remote->setCurrentDir(item->path(), true);
    } else if (type == QLatin1String("folder-netStatus")) {
        BrowseViewController::sharedInstance().refresh();
    } else if (type == QLatin1String("alert.png")) {
        BrowseViewController::sharedInstance().home();
    }
}

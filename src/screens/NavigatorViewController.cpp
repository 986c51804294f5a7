/*
 * Builds the drawer's menu table. updateTable clears the table and refills it section by section
 * from the current remote, the movie controller's counts and tags, and fixed shortcuts. Each row
 * is copied from one disclosure template and gets its own tap block. Filter rows call showFilter,
 * which sets the movie controller's filter and tag, hides drawers and popovers through the hub,
 * and reloads the table. The table is rebuilt in viewWillAppear and on each drawers-changed
 * notification whose new side is the left drawer; viewWillDisappear ends that observation.
 */
#include "screens/NavigatorViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/CT_CellController.h"
#include "foundation/ClassyTable.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/UIViewControllerQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/controller/MovieController.h"
#include "platform/QsFormat.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "screens/shell/HubController.h"
#include "screens/style/UIColorReelcast2Styling.h"
#include "screens/style/QuellmoorBlueCellStyler.h"
#include "screens/style/UIViewReelcastStyling.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

QS_DEFINE_LOGGING(NavigatorViewController, 7)

namespace {
// Used for the fixed size and both preferred sizes, so the label neither grows nor shrinks with
// the number of digits.
constexpr int countSide = 30;

HubController &hub()
{
    return HubController::sharedInstance();
}
} // namespace

NavigatorViewController::NavigatorViewController(QObject *parent)
    : QSRotatingVC(parent)
{
}

void NavigatorViewController::loadView()
{
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    UIViewReelcastStyling::qsSetBlueBackground(root);
    table_ = ClassyTable::fillingView(root, TableView::Style::Plain);
    QuellmoorBlueCellStyler::styleClassyTable(table_);
}

void NavigatorViewController::viewWillAppear(bool animated)
{
    QSRotatingVC::viewWillAppear(animated);
    QSAnalytics::trackScreen(QStringLiteral("NavigatorViewController"));
    setTitle(QStringLiteral("Settings"));
    updateTable();
    // The notification block holds a guarded pointer, so a notification that arrives after this
    // screen is gone does nothing.
    QPointer<NavigatorViewController> self(this);
    NSNotificationCenterQS::addObserverOwnedBy(this, HubController::DrawersChangedNotification,
                                               [self](const Notification &note) {
                                                   // Only a change whose new value is the left drawer
                                                   // rebuilds the table, so the counts are fresh when
                                                   // the menu opens. Opening the right drawer, for
                                                   // example, leaves the table as it is.
                                                   if (self && note.userInfo.value(HubController::ChangeNewKey).toInt()
                                                                   == int(DrawerController::Side::Left))
                                                       self->updateTable();
                                               });
}

void NavigatorViewController::viewWillDisappear(bool animated)
{
    QSRotatingVC::viewWillDisappear(animated);
    // Ends the drawer observation made in viewWillAppear, so repeated appearances do not pile up
    // observers.
    NSNotificationCenterQS::removeObserverOnMainThread(this);
}

Label *NavigatorViewController::labelForCount(qint64 count)
{
    // Each call makes a new label.
    auto *label = new Label(qsFormat("%ld", count));
    label->setFixedSize(countSide, countSide);
    label->setPreferredSize(Qt::Horizontal, countSide);
    label->setPreferredSize(Qt::Vertical, countSide);
    label->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextColor(UIColorReelcast2Styling::blueReelcast());
    return label;
}

QString NavigatorViewController::newsIconName()
{
    QObject *news = CentralAccessFactory::sharedFactory().feedsViewController();
    // The news screen may not exist yet. A null screen, or one without newNewsExists set, gives
    // the plain envelope, because toBool of an invalid value is false.
    const bool fresh = news && news->property("newNewsExists").toBool();
    return fresh ? QStringLiteral("730-envelope-selected.png") : QStringLiteral("730-envelope.png");
}

void NavigatorViewController::showFilter(int filter, const QString &tag)
{
    MovieController &controller = MovieController::sharedInstance();
    controller.setMovieTypesToShow(filter);
    // Only the tag filter reads a tag; the other filters leave the controller's tag as it was.
    if (filter == MovieController::FilterTag)
        controller.setTagToShow(tag);
    hub().hideDrawersAndPopovers();
    // Reloads the rows already built. Counts are not recomputed here, only in updateTable.
    table_->reloadData();
}

void NavigatorViewController::updateTable()
{
    // view() loads the view on first use, so table_ exists even when updateTable runs before the
    // screen was ever shown.
    view();
    table_->clearContents();
    QPointer<NavigatorViewController> self(this);
    // Every row starts as a copy of this template, so each one gets the disclosure indicator
    // unless it is changed, as the recent row does.
    auto template_ = CT_CellController::create();
    template_->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    // addRow returns the row already added, so callers can still set a subtitle, an image or an
    // accessory view on it.
    auto addRow = [this, &template_](const QString &title, std::function<void()> tap) {
        auto row = template_->copy();
        row->setTitle(title);
        row->setTapBlock(std::move(tap));
        table_->addRow(row);
        return row;
    };
    // Makes the tap block for one filter. It captures the guarded self, so a tap after this screen
    // is destroyed does nothing.
    auto filterTap = [self](int filter, const QString &tag = QString()) {
        return [self, filter, tag] {
            if (self)
                self->showFilter(filter, tag);
        };
    };
    auto withImage = [](const std::shared_ptr<CT_CellController> &row, const QString &image, const QString &selected) {
        row->setLeftImageName(image);
        row->setLeftImageSelectedName(selected);
    };

    table_->addSection(QStringLiteral("Connection"));
    const auto remote = CentralAccessFactory::sharedFactory().currentRemote();
    // With no current remote the source row has an empty title, and its subtitle still invites a
    // tap to pick a source.
    auto source = addRow(remote ? remote->name() : QString(), [] { hub().showRemotesList(); });
    source->setSubtitle(QStringLiteral("Tap to change source"));

    MovieController &controller = MovieController::sharedInstance();
    table_->addSection(QStringLiteral("Movies"));
    // Counts are taken now and copied into the accessory blocks, so each row shows the number from
    // this rebuild until the next one.
    const qint64 all = controller.allMovies().size();
    addRow(QStringLiteral("All movies"), filterTap(MovieController::FilterAll))->setAccessoryView([all] {
        return labelForCount(all);
    });
    // The recent row has no count and, unlike the template, no disclosure indicator.
    addRow(QStringLiteral("Recent movies"), filterTap(MovieController::FilterRecent))
        ->setAccessoryType(TableViewCell::AccessoryType::None);
    const qint64 local = controller.localMovies().size();
    addRow(MovieController::titleForLocalMovies(), filterTap(MovieController::FilterLocal))->setAccessoryView([local] {
        return labelForCount(local);
    });

    table_->addSection(QStringLiteral("Tags"));
    const QHash<QString, int> counted = controller.countedTags();
    QStringList tags = counted.keys();
    // The untagged pseudo-tag is removed from the sort and added back last as its own row, after
    // the real tags.
    tags.removeAll(MovieController::UntaggedMovieTag);
    // Untagged movies alone are no tag yet.
    if (tags.isEmpty()) {
        auto none = addRow(QStringLiteral("No tags yet..."), [] { hub().showHelpPage(NoTagsPage); });
        withImage(none, QStringLiteral("739-question.png"), QStringLiteral("739-question-selected.png"));
    } else {
        // Case-insensitive US English collation: "action", "Comedy" and "drama" sort in that
        // order, whereas a plain comparison would put "Comedy" first.
        QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::sort(tags.begin(), tags.end(),
                  [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
        for (const QString &tag : tags) {
            // The tags come from this same hash's keys, so every tag has its count.
            const qint64 count = counted.value(tag);
            addRow(tag, filterTap(MovieController::FilterTag, tag))->setAccessoryView([count] {
                return labelForCount(count);
            });
        }
        // With no untagged movies the key is absent and value() gives 0, so the row shows 0.
        const qint64 untagged = counted.value(MovieController::UntaggedMovieTag);
        addRow(QStringLiteral("Untagged movies"), filterTap(MovieController::FilterTag, MovieController::UntaggedMovieTag))
            ->setAccessoryView([untagged] { return labelForCount(untagged); });
    }

    table_->addSection(QStringLiteral("More..."));
    withImage(addRow(QStringLiteral("Open from Dropbox"), [] { hub().pickDropboxFile(); }),
              QStringLiteral("1258-dropbox.png"), QStringLiteral("1258-dropbox-selected.png"));
    auto streams = addRow(QStringLiteral("Open internet stream"), [] { hub().showNetworkStreamPicker(); });
    streams->setSubtitle(QStringLiteral("Play a stream from an internet address"));
    withImage(streams, QStringLiteral("715-globe.png"), QStringLiteral("715-globe-selected.png"));
    withImage(addRow(QStringLiteral("Settings"), [] { hub().showSettings(); }), QStringLiteral("912-gears.png"),
              QStringLiteral("912-gears-selected.png"));
    // The unselected image depends on unread news; the selected image is always the marked
    // envelope.
    withImage(addRow(QStringLiteral("News"), [] { hub().showNews(); }), newsIconName(),
              QStringLiteral("730-envelope-selected.png"));
    // One reload after all sections are added shows the rebuilt table at once.
    table_->reloadData();
}

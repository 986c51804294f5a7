/*
 * Shows the news feeds from a property-list feed list in a table, one RssParser per feed. A
 * refresh goes through a posted notification, so every news view reloads at once. refreshFeeds
 * drops the old parsers and starts new ones in refresh. As each parser ends, refreshTable rebuilds
 * the rows, stops the spinner after the last one and raises the newest item date. readNews stores
 * that date as seen, and newNewsExists compares the two dates.
 */
#include "screens/FeedsView.h"

#include "foundation/CT_CellController.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "platform/DeviceProfile.h"
#include "platform/QsFormat.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "screens/NoInterfaceWebViewController.h"
#include "screens/WebViewController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/style/UIViewReelcastStyling.h"

#include <QFile>
#include <QFont>
#include <QVBoxLayout>
#include <QXmlStreamReader>

QS_DEFINE_LOGGING(FeedsView, LogLevelDefault)

namespace {
// Unread item titles are bold and read ones regular, both at 14 points.
QFont titleFont(bool bold)
{
    QFont font;
    font.setPointSize(14);
    font.setBold(bold);
    return font;
}
} // namespace

FeedsView::FeedsView(const QRect &frame, const QString &propertyFile, const QString &feedTemplate,
                     const QString &templateDirectory, QWidget *parent)
    : View(parent)
    , feedsDictionary_(readFeedList(propertyFile))
    , waitingFeeds_(int(feedsDictionary_.size()))
    , feedTemplate_(feedTemplate)
    , feedTemplateDirectory_(templateDirectory)
{
    setGeometry(frame);
    UIViewReelcastStyling::qsSetBackground(this);
    // The table starts at the view's origin with the frame's size, and the zero-margin layout
    // keeps it filling the view.
    table_ = new ClassyTable(QRect(QPoint(0, 0), frame.size()), TableView::Style::Plain, this);
    table_->setBackgroundColor(Qt::transparent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    refreshControl_ = new RefreshControl(table_);
    // The request goes through refreshAll, so this view refreshes by way of its own notification
    // observer, like every other news view.
    connect(refreshControl_, &RefreshControl::refreshRequested, this, [] { FeedsView::refreshAll(); });
    QPointer<FeedsView> self(this);
    // The observer holds a QPointer, so a notification arriving while the view is being torn down
    // does nothing.
    NSNotificationCenterQS::addObserver(this, RefreshNotification, [self](const Notification &) {
        if (self)
            self->refreshFeeds();
    });
    reloadTable();
}

FeedsView::~FeedsView()
{
    NSNotificationCenterQS::removeObserver(this);
    // The pull-to-refresh control watches the table's viewport: it goes before the table does.
    delete refreshControl_.data();
    // The view owns its parsers; their completion callbacks check the view's QPointer before
    // touching it.
    qDeleteAll(feeds_);
}

QList<QPair<QString, QString>> FeedsView::readFeedList(const QString &path)
{
    // A property list of one dictionary of strings, its keys in the file's order.
    QList<QPair<QString, QString>> list;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QSLogError("no feed list at %@", path);
        return list;
    }
    QXmlStreamReader xml(&file);
    // depth counts nested dict elements, so only key and string pairs directly in the outer
    // dictionary are read; those inside any inner dictionary are skipped.
    int depth = 0;
    QString key;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            if (name == QStringLiteral("dict")) {
                ++depth;
            } else if (depth == 1 && name == QStringLiteral("key")) {
                key = xml.readElementText();
            } else if (depth == 1 && name == QStringLiteral("string") && !key.isNull()) {
                list.append({key, xml.readElementText()});
                key.clear();
            }
        } else if (xml.isEndElement() && xml.name() == QStringLiteral("dict")) {
            --depth;
        }
    }
    if (xml.hasError()) {
        QSLogError("unreadable feed list %@: %@", path, xml.errorString());
        // On a parse error the pairs read so far are dropped as well, so the caller gets an empty
        // list, the same as for a missing file.
        return {};
    }
    return list;
}

void FeedsView::refreshAll()
{
    NSNotificationCenterQS::postNotificationName(RefreshNotification, nullptr);
}

void FeedsView::refreshFeeds()
{
    // The read marks are cleared with the parsers because they are indexes into the old item
    // lists.
    qDeleteAll(feeds_);
    feeds_.clear();
    readStatus_.clear();
    waitingFeeds_ = int(feedsDictionary_.size());
    reloadTable();
    refresh();
}

void FeedsView::refresh()
{
    // With no feeds no parser would ever end and stop the spinner, so it is stopped here.
    if (feedsDictionary_.isEmpty()) {
        refreshControl_->endRefreshing();
        return;
    }
    QPointer<FeedsView> self(this);
    for (int i = 0; i < feedsDictionary_.size(); ++i) {
        // The parser's id is its index in the feed list, which refreshTable and reloadTable use as
        // its section number.
        auto *parser = new RssParser(i);
        feeds_.append(parser);
        parser->parse(feedAddress(feedsDictionary_.at(i).second), [self](RssParser *ended) {
            if (self)
                self->refreshTable(ended);
        });
    }
}

QString FeedsView::feedAddress(const QString &entry)
{
    const QUrl url(entry);
    // An absolute entry is used as written. A relative one is resolved against the site's address,
    // and there is no address at all while no site is set.
    if (!url.isRelative())
        return entry;
    const QString site = NoInterfaceWebViewController::siteAddress();
    return site.isEmpty() ? QString() : QUrl(site).resolved(url).toString();
}

void FeedsView::refreshTable(RssParser *parser)
{
    // Inserting an empty set resets the read marks of this parser's section, since its items have
    // just been reloaded.
    readStatus_.insert(parser->getId(), {});
    reloadTable();
    // std::max keeps the count at 0 if more parsers end than were counted.
    waitingFeeds_ = std::max(0, waitingFeeds_ - 1);
    // The spinner stops once every feed of the refresh has ended, failures included.
    if (waitingFeeds_ == 0)
        refreshControl_->endRefreshing();
    if (!parser->isSuccessful())
        return;
    setMostRecentItem(parser->mostRecentItem());
    NSNotificationCenterQS::postNotificationName(UpdateProcessedNotification, this);
}

void FeedsView::setMostRecentItem(const QDateTime &date)
{
    // Invalid dates are ignored, so the newest date only ever moves forward.
    if (date.isValid() && (!mostRecentItem_.isValid() || date > mostRecentItem_))
        mostRecentItem_ = date;
}

bool FeedsView::newNewsExists() const
{
    const QDateTime seen = NSUserDefaultsQS::objectForKey(MostRecentReadItemKey).toDateTime();
    // True only when a newest item is known and no seen date is stored, or the stored one is
    // older.
    return mostRecentItem_.isValid() && (!seen.isValid() || seen < mostRecentItem_);
}

void FeedsView::readNews()
{
    const QDateTime seen = NSUserDefaultsQS::objectForKey(MostRecentReadItemKey).toDateTime();
    // The stored date only moves forward; the notification is posted in any case, so listeners
    // recheck newNewsExists.
    if (mostRecentItem_.isValid() && (!seen.isValid() || seen < mostRecentItem_))
        NSUserDefaultsQS::setObject(mostRecentItem_.toUTC(), MostRecentReadItemKey);
    NSNotificationCenterQS::postNotificationName(UpdateProcessedNotification, this);
}

void FeedsView::reloadTable()
{
    // The whole table is rebuilt on every change: each parser completion and each tapped item.
    table_->clearContents();
    QPointer<FeedsView> self(this);
    // The feed titles are not shown: a second feed that is not available would only repeat the
    // first one's row.
    bool unavailableShown = false;
    for (int section = 0; section < feedsDictionary_.size(); ++section) {
        table_->addSection(QString());
        // A section with no parser yet (before the first refresh) shows as updating.
        RssParser *parser = section < feeds_.size() ? feeds_.at(section) : nullptr;
        auto row = CT_CellController::create();
        row->setStyle(TableViewCell::Style::Subtitle);
        row->setTitleColour(Qt::white);
        row->setSubtitleColour(Qt::gray);
        row->setAdjustFontToFit(true);
        // Clear cells: the white titles sit on the view's dark background.
        row->setStylingBlock([](TableViewCell *cell, CT_CellController *) {
            cell->setBackgroundColor(Qt::transparent);
            cell->contentView()->setBackgroundColor(Qt::transparent);
        });
        if (!parser || parser->getItems().isEmpty()) {
            // A feed counts as unavailable only when its parser has ended without success. An
            // empty feed that is still loading or loaded successfully shows the updating text.
            const bool unavailable = parser && !parser->isSuccessful() && !parser->isLoading();
            if (unavailable && unavailableShown)
                continue;
            unavailableShown = unavailableShown || unavailable;
            row->setTitle(unavailable ? NotAvailableText : UpdatingText);
            row->setSelectionStyle(TableViewCell::SelectionStyle::None);
            table_->addRow(row);
            continue;
        }
        const QList<QVariantMap> items = parser->getItems();
        for (int index = 0; index < items.size(); ++index) {
            auto itemRow = row->copy();
            const QVariantMap item = items.at(index);
            itemRow->setTitle(item.value(QStringLiteral("title")).toString());
            itemRow->setSubtitle(item.value(QStringLiteral("pubDate")).toString());
            // An item is bold unless its index is among the read marks of its section.
            itemRow->setTitleFont(titleFont(!readStatus_.value(section).contains(index)));
            itemRow->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
            itemRow->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
            // The item is captured by value, so the tap shows the item as it was when the row was
            // built, even after a reload.
            itemRow->setTapBlock([self, section, index, item] {
                if (!self)
                    return;
                self->showFeedWithDictionary(item);
                self->readStatus_[section].insert(index);
                self->reloadTable();
            });
            table_->addRow(itemRow);
        }
    }
    table_->reloadData();
}

void FeedsView::showFeedWithDictionary(const QVariantMap &item)
{
    const QString templatePath =
        NoInterfaceWebViewController::pathForResource(feedTemplate_, QStringLiteral("htm"), feedTemplateDirectory_);
    QFile file(templatePath);
    // When the template cannot be found or opened, a plain heading followed by the content is used
    // instead.
    const QString page = !templatePath.isEmpty() && file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                                                     : QStringLiteral("<h2>%@</h2>%@");
    // Both placeholders are filled in one pass, so an item's own "%@" stays as written.
    const QString html = qsFormat(page, item.value(QStringLiteral("title")).toString(),
                                  item.value(QStringLiteral("content:encoded")).toString());
    // Without a parent screen in a navigation stack, the item is only logged and not shown.
    auto *nav = parentVC_ ? parentVC_->ancestorScreen<QSNavigationController>() : nullptr;
    if (!nav) {
        QSLogInfo("no navigation stack to show the item in");
        return;
    }
    // The news view's own page screen, made once: not the shared one, whose page it would replace.
    if (!itemPage_)
        itemPage_ = new WebViewController(this);
    WebViewController *web = itemPage_;
    web->loadHTMLString(html, feedTemplateDirectory_);
    // On a tablet the page is shown modally with a fixed title; elsewhere it is pushed onto the
    // stack.
    if (DeviceProfile::sharedInstance().idiom() == DeviceProfile::Idiom::Tablet) {
        web->setTitle(QStringLiteral("Quellmoor News"));
        web->qsWillPresentModally();
        nav->pushModalViewController(web, true, true);
    } else {
        nav->pushViewController(web, true, 1);
    }
}

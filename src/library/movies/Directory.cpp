/*
 * Fetches and holds one folder listing from the helper. getDirectoryListing shows "Loading" and
 * asks the remote for the folder's browse address; its callbacks pass the reply to setDetails or
 * set "Couldn't connect". Every outcome ends in directoryChanged so views reload. setDetails
 * builds the rows: entries filtered and sorted, then a DVD row and an up row put in front. With no
 * rows, browseItemsCount and browseItemForIndex offer a single message row instead.
 */
#include "library/movies/Directory.h"

#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSStringWinFile.h"
#include "helperlink/Remote.h"
#include "library/movies/BrowseItem.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>

QS_DEFINE_LOGGING(Directory, 7)

namespace {

QString localized(const char *text)
{
    return QCoreApplication::translate("Directory", text);
}

} // namespace

Directory::Directory(Remote *remote, const QString &path)
    : DirectoryPage(remote, path)
{
}

Directory::~Directory() = default;

void Directory::startBrowse()
{
    getDirectoryListing();
}

void Directory::getDirectoryListing()
{
    // Without a remote it fails at once with the same message, flag and notification as a failed
    // request.
    Remote *owner = remote();
    if (!owner) {
        QSLogError("no remote to list %@", path());
        setMessage(localized("Couldn't connect"));
        setListingFailed(true);
        directoryChanged();
        return;
    }
    const QString request = owner->urlForPathBrowse(path());
    setMessage(localized("Loading"));
    QSLogVerbose("Get %@  -- %@", path(), request);
    // Posted before the request so the view shows the loading row while waiting.
    directoryChanged();
    // The QPointer lets each callback notice that the page was destroyed before the reply came,
    // and then do nothing.
    const QPointer<Directory> weakSelf(this);
    owner->getJSONWithPartialPath(
        request, Remote::RequestOther, true, QString(),
        [weakSelf](HelperRequest *, const QVariant &reply) {
            if (!weakSelf)
                return;
            // setDetails ignores a non-map reply, so the check below replaces the "Loading"
            // message.
            weakSelf->setDetails(reply);
            // A reply that is no listing would leave the page loading for good.
            if (reply.typeId() != QMetaType::QVariantMap) {
                weakSelf->setMessage(localized("Couldn't connect"));
                weakSelf->setListingFailed(true);
            }
            weakSelf->directoryChanged();
        },
        [weakSelf](HelperRequest *) {
            if (!weakSelf)
                return;
            weakSelf->setMessage(localized("Couldn't connect"));
            weakSelf->setListingFailed(true);
            weakSelf->directoryChanged();
        });
}

int Directory::browseItemsCount() const
{
    if (!browseItems_.isEmpty())
        return int(browseItems_.size());
    // isNull, not isEmpty: an empty but non-null message still counts as a row. A successful
    // listing stores a null message, so then only rows count.
    return message_.isNull() ? 0 : 1;
}

std::shared_ptr<BrowseItem> Directory::browseItemForIndex(int index) const
{
    // The message row appears only when there are no rows, and for any index.
    if (browseItems_.isEmpty() && !message_.isNull()) {
        auto item = BrowseItem::itemWithMessage(message_);
        item->setSubtitle(localized("Tap to open home directory"));
        return item;
    }
    if (index < 0 || index >= browseItems_.size())
        return nullptr;
    return browseItems_.at(index);
}

void Directory::setDetails(const QVariant &reply)
{
    if (reply.typeId() != QMetaType::QVariantMap) {
        QSLogError("new details not a dictionary");
        return;
    }
    const QVariantMap map = reply.toMap();
    QList<std::shared_ptr<BrowseItem>> items;
    QString message;
    // An "errorMessage" key wins even when "files" is present; the rows are cleared and a
    // non-string error shows "Couldn't connect".
    if (map.contains(QStringLiteral("errorMessage"))) {
        const QVariant error = map.value(QStringLiteral("errorMessage"));
        message = error.typeId() == QMetaType::QString ? error.toString() : localized("Couldn't connect");
    } else {
        const QVariant files = map.value(QStringLiteral("files"));
        const QVariantList entries = files.typeId() == QMetaType::QVariantList ? files.toList() : QVariantList();
        // Walked from the end, so with stable_sort rows that compare equal end up in reverse of
        // the helper's order.
        for (qsizetype i = entries.size() - 1; i >= 0; --i) {
            const auto item = BrowseItem::itemWithDictionary(entries.at(i));
            if (!item) {
                QSLogWarn("skipping a listing entry that is not a file: %@", entries.at(i));
                continue;
            }
            // Entries that shouldBeDisplayed rejects (alert rows, unknown extensions) are dropped.
            if (item->shouldBeDisplayed())
                items.append(item);
        }
        std::stable_sort(items.begin(), items.end(),
                         [](const auto &a, const auto &b) { return a->compareItem(*b) < 0; });
    }
    browseItems_ = items;
    message_ = message;
    // Extra rows only for a listing, not an error. The DVD row goes in first and the up row is put
    // before it, giving: up row, "Play DVD", sorted rows.
    if (message.isNull()) {
        addDVDItemIfNeeded();
        // When dropping the last component leaves the path unchanged, no up row is added.
        const QString parent = NSStringWinFile::winStringByDeletingLastPathComponent(path());
        if (parent != path()) {
            auto up = std::make_shared<BrowseItem>();
            up->setName(localized("Up.."));
            up->setType(QStringLiteral("folder.png"));
            up->setPath(parent);
            up->setUpItem(true);
            browseItems_.prepend(up);
        }
    }
    // The raw reply is kept, error replies included.
    details_ = reply;
}

void Directory::addDVDItemIfNeeded()
{
    // Names are lowercased, so "VIDEO_TS" matches too. The DVD row's path is this folder, and its
    // type "dvd.png" makes pathForPlayVC add the dvdsimple prefix.
    const bool dvd = std::any_of(browseItems_.cbegin(), browseItems_.cend(), [](const auto &item) {
        const QString name = item->name().toLower();
        return name == QLatin1String("audio_ts") || name == QLatin1String("video_ts");
    });
    if (!dvd)
        return;
    auto item = std::make_shared<BrowseItem>();
    item->setName(localized("Play DVD"));
    item->setType(QStringLiteral("dvd.png"));
    item->setPath(path());
    browseItems_.prepend(item);
}

void Directory::directoryChanged()
{
    NSNotificationCenterQS::postNotificationName(GotInfoNotification, this);
}

#pragma once

#include "helperlink/DirectoryPage.h"
#include "platform/Logger.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

class BrowseItem;
class Remote;

// One folder page of the helper's folder browser: the helper's listing of the folder as sorted
// rows, with a row up to the parent folder and a "Play DVD" row when the folder holds a DVD. The
// remote makes it (through LibraryFactories) and starts its one listing request; a new listing
// means a new page. The reply comes from the network: anything not shaped as a listing is
// dropped. Main thread only.
class Directory final : public DirectoryPage
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString GotInfoNotification = QStringLiteral("QS_DirectoryGotInfo");

    Directory(Remote *remote, const QString &path);
    ~Directory() override;

    // The listing request, sent once by the remote right after making the page.
    void startBrowse() override;
    void getDirectoryListing();

    // The number of rows; 1 when there are none but a message, 0 when there is neither.
    int browseItemsCount() const;
    // The row at index (null when out of range); with no rows but a message, a message row
    // offering "Tap to open home directory", whatever the index.
    std::shared_ptr<BrowseItem> browseItemForIndex(int index) const;
    // Takes a browse reply: rows, or the helper's error text. A reply that is not an object
    // changes nothing.
    void setDetails(const QVariant &reply);
    void addDVDItemIfNeeded();
    // Posts "QS_DirectoryGotInfo" with this page as sender.
    void directoryChanged();

    bool loading() const { return false; }
    QString message() const { return message_; }
    void setMessage(const QString &message) { message_ = message; }
    QString filter() const { return filter_; }
    void setFilter(const QString &filter) { filter_ = filter; }
    QVariant details() const { return details_; }
    QList<std::shared_ptr<BrowseItem>> browseItems() const { return browseItems_; }

private:
    QString message_;
    QString filter_;
    QVariant details_;
    QList<std::shared_ptr<BrowseItem>> browseItems_;
};

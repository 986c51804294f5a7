#pragma once

#include "foundation/ClassyTable.h"
#include "platform/Logger.h"

#include <QHash>
#include <QPointer>
#include <memory>

class BrowseItem;
class BrowseViewController;
class Directory;
class Spinner;
struct Notification;

// One page of the folder browser: the rows of one helper folder. The first row (the up row, or the
// top folder's first entry) sits in a section titled with the folder's path, then the folders, then
// the files. A folder reopens at the row where the user left it while the application runs.
// Main thread only.
class DirectoryView : public ClassyTable
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    explicit DirectoryView(QWidget *parent = nullptr);
    ~DirectoryView() override;

    BrowseViewController *browseViewDelegate() const { return browseViewDelegate_; }
    void setBrowseViewDelegate(BrowseViewController *browser) { browseViewDelegate_ = browser; }
    std::shared_ptr<Directory> directory() const { return directory_; }
    // Another listing: the old one's scroll offset is kept first.
    void setDirectory(const std::shared_ptr<Directory> &directory);
    Spinner *loading() const { return loading_; }
    bool haveLoadedOffset() const { return haveLoadedOffset_; }

    void updateDetails();
    void updateTable();
    void redrawTable();
    void selectedItem(const std::shared_ptr<BrowseItem> &item);
    void showUpTip();
    void saveScrollOffset();
    double storedScrollOffset() const;

    // Folder path -> vertical scroll offset, for the life of the process.
    static QHash<QString, double> &offsetDictionary();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void directoryUpdated(const Notification &notification);

    QPointer<BrowseViewController> browseViewDelegate_;
    std::shared_ptr<Directory> directory_;
    Spinner *loading_ = nullptr;
    bool haveLoadedOffset_ = false;
};

#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

class DirectoryPage;
class Remote;

// The folders a remote's browser shows: the current folder (kept per remote in the saved-remotes
// archive), the deepest folder reached below it, one page per folder from the top down to the
// deepest, and the remote's bookmarks. Notifications go out with the remote as their object.
// Main thread only.
class RemoteFolders
{
public:
    explicit RemoteFolders(Remote &remote);

    // The current folder, restored from the archive on first use.
    QString currentDir();
    QString deepestDir() const { return deepestDir_; }
    void setCurrentDir(const QString &path, bool notify);
    void setSpecialDirectory(const QString &name);
    void updateDirectories();
    void reloadBrowsingInfo();
    int directoryPagesCount() const { return int(pathList_.size()); }
    // -1 when the current folder is not a page.
    int pageOfCurrentDirectory() const;
    std::shared_ptr<DirectoryPage> directoryForPage(int index) const;
    QStringList pathList() const { return pathList_; }
    static QString urlForPathBrowse(const QString &path);
    std::shared_ptr<QStringList> bookmarks();
    void saveBookmarks();

private:
    Remote &remote_;
    QString deepestDir_;
    QString currentDir_;
    QMap<QString, std::shared_ptr<DirectoryPage>> directories_;
    QStringList pathList_;
};

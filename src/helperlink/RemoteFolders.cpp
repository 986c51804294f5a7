/*
 * Keeps the folder a remote's browser is on and a chain of directory pages from the deepest folder
 * reached back up to the top. setCurrentDir normalises the folder, stores it in the saved-remotes
 * archive, keeps deepestDir_ when the new folder lies above it, and rebuilds the chain through
 * updateDirectories, which reuses pages already listed. setSpecialDirectory asks the helper for a
 * named folder's path and then goes there.
 */
#include "helperlink/RemoteFolders.h"

#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSStringQS.h"
#include "foundation/NSStringWinFile.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/DirectoryFactory.h"
#include "helperlink/DirectoryPage.h"
#include "helperlink/Remote.h"

#include <QPointer>

QS_LOGGING_AS(Remote)

RemoteFolders::RemoteFolders(Remote &remote)
    : remote_(remote)
{
}

QString RemoteFolders::currentDir()
{
    // Restored lazily while nothing is set, with notify false so restoring posts nothing.
    if (currentDir_.isNull()) {
        const QString stored =
            CentralAccessFactory::sharedFactory().savedRemotes()->currentDirForId(remote_.remoteId());
        QSLogDebug("new current dir : %@", stored);
        if (!stored.isNull())
            setCurrentDir(stored, false);
    }
    return currentDir_;
}

void RemoteFolders::setCurrentDir(const QString &path, bool notify)
{
    QSLogDebug("set dir: %@", path);
    if (path.isNull())
        return;
    QString folder = path;
    // Backslashes become slashes, e.g. "C:\Movies" becomes "C:/Movies", so prefixes and page keys
    // compare alike.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    currentDir_ = folder;
    CentralAccessFactory::sharedFactory().savedRemotes()->setCurrentDir(folder, remote_.remoteId());
    // The remainder must start with '/', so the match ends on a folder boundary: with deepest
    // "/a/b/c", going to "/a/b" keeps it (remainder "/c"), while deepest "/a/bc" is replaced.
    const bool below = deepestDir_.startsWith(folder) && deepestDir_.mid(folder.size()).startsWith(QLatin1Char('/'));
    if (!below)
        deepestDir_ = folder;
    updateDirectories();
    if (notify)
        NSNotificationCenterQS::postNotificationName(Remote::DirectoryChangedNotification, &remote_);
}

void RemoteFolders::updateDirectories()
{
    QStringList pages;
    QMap<QString, std::shared_ptr<DirectoryPage>> directories;
    QString path = deepestDir_;
    // Walks up one component at a time, prepending, so pathList_ runs from the top folder down to
    // the deepest; it stops on an empty path or when removing a component changes nothing.
    while (!path.isEmpty()) {
        pages.prepend(path);
        std::shared_ptr<DirectoryPage> page = directories_.value(path);
        // A listing that got no answer is not kept: going to its folder again asks the helper again.
        if (!page || page->listingFailed()) {
            page = DirectoryFactory::makePage(remote_, path);
            if (page)
                page->startBrowse();
        }
        // A page that could not be made is stored as null, so directoryForPage may return null for
        // a valid index.
        directories.insert(path, page);
        const QString parent = NSStringWinFile::winStringByDeletingLastPathComponent(path);
        if (parent == path)
            break;
        path = parent;
    }
    pathList_ = pages;
    // Replacing the map drops pages for folders that are no longer on the chain.
    directories_ = directories;
}

void RemoteFolders::reloadBrowsingInfo()
{
    // Clearing first makes every page on the chain be made and browsed again.
    directories_.clear();
    updateDirectories();
    NSNotificationCenterQS::postNotificationName(Remote::DirectoryChangedNotification, &remote_);
}

void RemoteFolders::setSpecialDirectory(const QString &name)
{
    QPointer<Remote> self(&remote_);
    remote_.getJSONWithPartialPath(
        QStringLiteral("secure?command=getpath&dir=") + NSStringQS::fullyEscapedStringForUrl(name),
        Remote::RequestOther, true, QString(),
        [self, this](HelperRequest *, const QVariant &reply) {
            if (!self)
                return;
            const QVariant root = reply.toMap().value(QStringLiteral("root"));
            // A reply without "root" leaves the current folder unchanged.
            if (root.isValid())
                setCurrentDir(root.toString(), true);
        },
        [](HelperRequest *request) { QSLogError("unable to get special dir: %@", request->description()); });
}

int RemoteFolders::pageOfCurrentDirectory() const
{
    return int(pathList_.indexOf(currentDir_));
}

std::shared_ptr<DirectoryPage> RemoteFolders::directoryForPage(int index) const
{
    if (index < 0 || index >= pathList_.size())
        return nullptr;
    return directories_.value(pathList_.at(index));
}

QString RemoteFolders::urlForPathBrowse(const QString &path)
{
    return QStringLiteral("secure?command=browse&dir=") + NSStringQS::fullyEscapedStringForUrl(path);
}

std::shared_ptr<QStringList> RemoteFolders::bookmarks()
{
    return CentralAccessFactory::sharedFactory().savedRemotes()->bookmarksForId(remote_.remoteId());
}

void RemoteFolders::saveBookmarks()
{
    CentralAccessFactory::sharedFactory().savedRemotes()->saveBookmarks();
}

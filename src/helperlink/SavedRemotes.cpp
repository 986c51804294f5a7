/*
 * Loads and saves the saved-remotes archive, one JSON file holding the remotes plus each remote
 * key's bookmark folders and current folder. The constructor loads it. A file that cannot be read
 * is renamed aside so the stores start empty; if it cannot be moved, save refuses to write over
 * it. saveRemote, deleteRemote, setCurrentDir and saveBookmarks each rewrite the whole archive
 * through save, which encodes all three stores.
 */
#include "helperlink/SavedRemotes.h"

#include "foundation/NSFileManagerQS.h"
#include "foundation/NSNotificationCenterQS.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

QS_DEFINE_LOGGING(SavedRemotes, 7)

namespace {
const QString RemotesKey = QStringLiteral("remotes");
const QString BookmarkStoreKey = QStringLiteral("bookmarkStore");
const QString CurrentDirStoreKey = QStringLiteral("currentDirStore");

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}
} // namespace

SavedRemotes::SavedRemotes(QObject *parent)
    : QObject(parent)
{
    load();
}

QString SavedRemotes::archivePath()
{
    return Paths::appSupportDir() + QStringLiteral("/savedRemotes");
}

void SavedRemotes::load()
{
    remotes_.clear();
    bookmarkStore_.clear();
    currentDirStore_.clear();
    // Reset on each load, so a later successful load lifts the write block.
    mustNotWrite_ = false;

    const QString path = archivePath();
    const QFileInfo info(path);
    // A dangling symbolic link counts as present, so it takes the unreadable path and is moved
    // aside rather than written over.
    if (!info.exists() && !info.isSymLink()) {
        QSLogInfo("No saved remotes archive at %@: starting with none", path);
        return;
    }
    QString problem;
    QFile file(path);
    // Each check leaves a reason in problem; only a successful decode, which has filled the
    // stores, returns here.
    if (info.isDir())
        problem = QStringLiteral("a folder is in its place");
    else if (!file.open(QIODevice::ReadOnly))
        problem = file.errorString();
    else if (decode(file.readAll(), &problem))
        return;

    // decode() changed nothing: the stores stay empty.
    const QString base = path + QStringLiteral(".unreadable-")
                         + Clock::current().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    // The timestamped name gets -1, -2 and so on until no file or link already has it.
    for (int n = 1; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = base + QStringLiteral("-%1").arg(n);
    // Closed first so the open handle does not hold the file during the rename.
    file.close();
    if (!QFile::rename(path, aside)) {
        // The unreadable file is still in place, and a save would overwrite it, so saves are
        // blocked instead.
        mustNotWrite_ = true;
        QSLogError("Saved remotes archive %@ could not be read (%@) nor moved aside: it will not be replaced",
                   path, problem);
        return;
    }
    QSLogError("Saved remotes archive %@ could not be read (%@); kept as %@, starting with none", path, problem,
               aside);
}

bool SavedRemotes::decode(const QByteArray &bytes, QString *problem)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // Nothing is written to the stores until the end, so any failure leaves them as load cleared
    // them.
    if (parseError.error != QJsonParseError::NoError) {
        *problem = parseError.errorString();
        return false;
    }
    if (!document.isObject()) {
        *problem = QStringLiteral("not an archive");
        return false;
    }
    const QJsonObject root = document.object();
    const QJsonValue remotesJson = root.value(RemotesKey);
    const QJsonValue bookmarksJson = root.value(BookmarkStoreKey);
    const QJsonValue currentDirsJson = root.value(CurrentDirStoreKey);

    QList<SavedRemote> remotes;
    // A missing or null section means empty; a present section of the wrong type fails the whole
    // archive.
    if (!isAbsent(remotesJson)) {
        if (!remotesJson.isArray()) {
            *problem = QStringLiteral("\"remotes\" is not a list");
            return false;
        }
        for (const QJsonValue &entry : remotesJson.toArray()) {
            SavedRemote remote;
            if (!SavedRemote::fromJson(entry, &remote)) {
                *problem = QStringLiteral("a remote cannot be read");
                return false;
            }
            remotes.append(remote);
        }
    }

    QMap<QString, BookmarkList> bookmarks;
    if (!isAbsent(bookmarksJson)) {
        if (!bookmarksJson.isObject()) {
            *problem = QStringLiteral("\"bookmarkStore\" is not a dictionary");
            return false;
        }
        const QJsonObject object = bookmarksJson.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isArray()) {
                *problem = QStringLiteral("bookmarks are not a list");
                return false;
            }
            // Each remote key gets its own shared list, the same object bookmarksForId later hands
            // out.
            auto list = std::make_shared<QStringList>();
            for (const QJsonValue &folder : it.value().toArray()) {
                if (!folder.isString()) {
                    *problem = QStringLiteral("a bookmark is not a folder path");
                    return false;
                }
                list->append(folder.toString());
            }
            bookmarks.insert(it.key(), list);
        }
    }

    QMap<QString, QString> currentDirs;
    if (!isAbsent(currentDirsJson)) {
        if (!currentDirsJson.isObject()) {
            *problem = QStringLiteral("\"currentDirStore\" is not a dictionary");
            return false;
        }
        const QJsonObject object = currentDirsJson.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString()) {
                *problem = QStringLiteral("a current folder is not a folder path");
                return false;
            }
            currentDirs.insert(it.key(), it.value().toString());
        }
    }

    remotes_ = remotes;
    bookmarkStore_ = bookmarks;
    currentDirStore_ = currentDirs;
    return true;
}

QByteArray SavedRemotes::encode()
{
    // Null and empty bookmark lists are pruned from the store itself, not only from the output,
    // and this happens even when save then refuses to write.
    bookmarkStore_.removeIf(
        [](QMap<QString, BookmarkList>::iterator it) { return !it.value() || it.value()->isEmpty(); });

    QJsonArray remotes;
    for (const SavedRemote &remote : std::as_const(remotes_))
        remotes.append(remote.toJson());
    QJsonObject bookmarks;
    for (auto it = bookmarkStore_.cbegin(); it != bookmarkStore_.cend(); ++it)
        bookmarks.insert(it.key(), QJsonArray::fromStringList(*it.value()));
    QJsonObject currentDirs;
    for (auto it = currentDirStore_.cbegin(); it != currentDirStore_.cend(); ++it)
        currentDirs.insert(it.key(), it.value());

    // All three sections are always written, empty ones as [] or {}.
    const QJsonObject root{{RemotesKey, remotes}, {BookmarkStoreKey, bookmarks}, {CurrentDirStoreKey, currentDirs}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool SavedRemotes::save()
{
    const QByteArray bytes = encode();
    if (mustNotWrite_) {
        QSLogError("Saved remotes not written: the unreadable archive at %@ is still in the way", archivePath());
        return false;
    }
    return NSFileManagerQS::saveData(bytes, archivePath());
}

void SavedRemotes::saveRemote(const SavedRemote &remote)
{
    remotes_.append(remote);
    // Appends without checking for a remote with the same key, and the result of save is not
    // passed on.
    save();
}

void SavedRemotes::deleteRemote(const SavedRemote &remote)
{
    // Removes every listed remote with the same key, and notifies even when none matched.
    remotes_.removeIf([&](const SavedRemote &listed) {
        return listed.savedRemotePasswordKey == remote.savedRemotePasswordKey;
    });
    save();
    NSNotificationCenterQS::postNotificationName(RemoteDeletedNotification, this);
}

SavedRemotes::BookmarkList SavedRemotes::bookmarksForId(const QString &remoteKey)
{
    // operator[] inserts a key the store lacked. The list made here stays in the store, so edits
    // through the returned pointer are written by saveBookmarks; if it is still empty, the next
    // encode prunes it.
    BookmarkList &list = bookmarkStore_[remoteKey];
    if (!list)
        list = std::make_shared<QStringList>();
    return list;
}

void SavedRemotes::saveBookmarks()
{
    save();
}

QString SavedRemotes::currentDirForId(const QString &remoteKey) const
{
    return currentDirStore_.value(remoteKey);
}

void SavedRemotes::setCurrentDir(const QString &path, const QString &remoteKey)
{
    // A null path forgets the folder; an empty but non-null path is stored as it is.
    if (path.isNull())
        currentDirStore_.remove(remoteKey);
    else
        currentDirStore_.insert(remoteKey, path);
    save();
}

#pragma once

#include "helperlink/SavedRemote.h"
#include "platform/Logger.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <memory>

// The archive of the remotes the user added by address, the bookmarked folders of every remote
// (saved or found) and the folder each remote was last browsing, keyed by the remote's key
// ("saved-…" or "found-…"). Read once when made; written as a whole, atomically, on every change.
// The file is "savedRemotes" in the application-support folder, our own JSON:
//   {"remotes": [{"host", "name", "savedRemotePasswordKey"}, …],
//    "bookmarkStore": {key: [folder, …]}, "currentDirStore": {key: folder}}
// An archive that exists but cannot be read is moved aside ("savedRemotes.unreadable-<time>")
// and logged, so the next save cannot wipe what it held; when it cannot be moved, nothing is
// written over it. Main thread only.
class SavedRemotes : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    // A bookmark list is shared with whoever asked for it: changes made to it are saved by
    // saveBookmarks().
    using BookmarkList = std::shared_ptr<QStringList>;

    // Posted by the helper record when it saves itself (the record is the sender).
    static inline const QString RemoteSavedNotification = QStringLiteral("QS_RemoteSaved");
    // Posted by deleteRemote() with the store as sender.
    static inline const QString RemoteDeletedNotification = QStringLiteral("QS_RemoteDeleted");

    explicit SavedRemotes(QObject *parent = nullptr);

    // <application support>/savedRemotes
    static QString archivePath();

    // Reads the archive, replacing what is held. A missing archive gives empty stores.
    void load();
    // Writes the archive, first dropping empty bookmark lists. False when it was not written.
    bool save();

    // Appends the remote, then saves.
    void saveRemote(const SavedRemote &remote);
    // Removes the remotes with the same key, saves and posts RemoteDeletedNotification, also when
    // none was listed.
    void deleteRemote(const SavedRemote &remote);

    // The key's bookmark list; an empty one is made and stored when there is none.
    BookmarkList bookmarksForId(const QString &remoteKey);
    void saveBookmarks();

    // The folder, or a null string.
    QString currentDirForId(const QString &remoteKey) const;
    // Stores the folder (a null one removes the entry), then saves.
    void setCurrentDir(const QString &path, const QString &remoteKey);

    QList<SavedRemote> remotes() const { return remotes_; }
    void setRemotes(const QList<SavedRemote> &remotes) { remotes_ = remotes; }
    QMap<QString, BookmarkList> bookmarkStore() const { return bookmarkStore_; }
    void setBookmarkStore(const QMap<QString, BookmarkList> &store) { bookmarkStore_ = store; }
    QMap<QString, QString> currentDirStore() const { return currentDirStore_; }
    void setCurrentDirStore(const QMap<QString, QString> &store) { currentDirStore_ = store; }

private:
    bool decode(const QByteArray &bytes, QString *problem);
    QByteArray encode();

    QMap<QString, QString> currentDirStore_;
    QMap<QString, BookmarkList> bookmarkStore_;
    QList<SavedRemote> remotes_;
    // Set when an unreadable archive could not be moved aside: it must not be replaced.
    bool mustNotWrite_ = false;
};

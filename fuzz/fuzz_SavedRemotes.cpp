// The saved-remotes archive ("savedRemotes" in the application-support folder) → the saved
// remotes, their bookmarks and current folders, and the helper records made from them.

#include "FuzzSupport.h"

#include "helperlink/Remote.h"
#include "helperlink/SavedRemotes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QMap<QString, QStringList> bookmarks(const SavedRemotes &store)
{
    QMap<QString, QStringList> lists;
    const auto held = store.bookmarkStore();
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        lists.insert(it.key(), it.value() ? *it.value() : QStringList());
    return lists;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const QString path = SavedRemotes::archivePath();
    QDir(QFileInfo(path).path()).removeRecursively();
    FuzzSupport::writeFile(path, input);

    SavedRemotes store;
    // What was on disk is never lost: it was read, or it was moved aside whole.
    bool kept = contents(path) == input;
    const QDir folder = QFileInfo(path).dir();
    for (const QString &name : folder.entryList({QStringLiteral("savedRemotes.unreadable-*")}, QDir::Files))
        kept = kept || contents(folder.filePath(name)) == input;
    FUZZ_CHECK(kept, QStringLiteral("the archive's bytes are gone"));

    const QList<SavedRemote> remotes = store.remotes();
    for (qsizetype i = 0; i < qMin(remotes.size(), qsizetype(8)); ++i) {
        const auto remote = Remote::remoteWithSavedRemote(remotes[i]);
        (void)remote->host();
        (void)remote->name();
        (void)remote->remoteId();
        (void)remote->description();
        (void)remote->savedRemote();
        (void)store.currentDirForId(remotes[i].savedRemotePasswordKey);
        (void)store.bookmarksForId(remotes[i].savedRemotePasswordKey);
    }

    // What is written reads back the same.
    FUZZ_CHECK(store.save(), QStringLiteral("the archive was not written"));
    SavedRemotes again;
    FUZZ_CHECK(again.remotes() == store.remotes(), QStringLiteral("remotes differ after a round trip"));
    FUZZ_CHECK(bookmarks(again) == bookmarks(store), QStringLiteral("bookmarks differ after a round trip"));
    FUZZ_CHECK(again.currentDirStore() == store.currentDirStore(), QStringLiteral("folders differ after a round trip"));
    FuzzSupport::settle();
    return 0;
}

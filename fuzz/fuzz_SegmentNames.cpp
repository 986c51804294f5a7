// The names a segment copy takes from its helper: the movie's title → the copy folder's name, and
// the segment lines of the helper's playlist → the files fetched into that folder. The input is
// the title (up to the first newline), then the playlist text. The oracle: the folder is one safe
// component of the local movie folder, and every file to fetch stays directly inside the copy
// folder.

#include "FuzzSupport.h"

#include "library/downloads/DownloadMovie2.h"
#include "platform/PlistCodec.h"

#include <QDir>
#include <QFileInfo>

namespace {

void checkFolderName(const QString &title, const QString &name)
{
    const QString detail = QStringLiteral("\"%1\" → \"%2\"").arg(title, name);
    FUZZ_CHECK(!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String(".."), detail);
    FUZZ_CHECK(!name.startsWith(u'.'), detail);
    FUZZ_CHECK(name.toUtf8().size() <= 200, detail);
    for (const QChar c : name)
        FUZZ_CHECK(c != u'/' && c != u'\\' && !c.isNull() && c.category() != QChar::Other_Control, detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const qsizetype newline = input.indexOf('\n');
    const QString title = QString::fromUtf8(newline < 0 ? input : input.left(newline));
    const QByteArray playlist = newline < 0 ? QByteArray() : input.mid(newline + 1);

    const QString name = DownloadMovie2::folderNameForTitle(title);
    checkFolderName(title, name);

    const QString root = QFileInfo(FuzzSupport::freshFolder(QStringLiteral("Documents"))).canonicalFilePath();
    const QString folder = root + u'/' + name;
    FUZZ_CHECK(QDir().mkdir(folder), folder);
    // The folder made is the one named, directly inside the movie folder.
    const QFileInfo made(folder);
    FUZZ_CHECK(made.canonicalFilePath() == folder && made.absolutePath() == root, folder);
    FUZZ_CHECK(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot) == QStringList{name},
               QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot).join(u'|'));

    const QVariantMap state{{QStringLiteral("$class"), DownloadMovie2::ArchiveClassName},
                            {QStringLiteral("baseAddress"), QStringLiteral("http://127.0.0.1:9")},
                            {QStringLiteral("remoteId"), QStringLiteral("saved-fuzz")},
                            {QStringLiteral("cachedDuration"), 30.0}};
    FuzzSupport::writeFile(folder + u'/' + DownloadMovie2::SettingsFileName, PlistCodec::archive(state));
    FuzzSupport::writeFile(folder + u'/' + DownloadMovie2::PlaylistName, playlist);
    // One segment is there already.
    FuzzSupport::writeFile(folder + QStringLiteral("/stream-000.ts"), "ts");

    const auto copy = DownloadMovie2::downloaderFromFile(folder + u'/' + DownloadMovie2::SettingsFileName);
    FUZZ_CHECK(copy != nullptr, folder);
    FUZZ_CHECK(copy->folderName() == name, copy->folderName());
    const std::optional<QStringList> required = copy->parsePlaylistForRequiredParts();
    if (required) {
        for (const QString &file : *required) {
            const QString detail = QStringLiteral("%1 in %2").arg(file, name);
            FUZZ_CHECK(DownloadMovie2::isPlainFileName(file), detail);
            FUZZ_CHECK(QFileInfo(QDir(folder).filePath(file)).absolutePath() == folder, detail);
            FUZZ_CHECK(QDir::cleanPath(folder + u'/' + file) == folder + u'/' + file, detail);
        }
        FUZZ_CHECK(!required->contains(QStringLiteral("stream-000.ts")), QStringLiteral("a segment that is there"));
    }
    (void)copy->status();
    (void)copy->details();
    (void)copy->progressMessage();
    (void)copy->progress();
    FuzzSupport::settle();
    return 0;
}

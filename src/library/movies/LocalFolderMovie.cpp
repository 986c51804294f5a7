/*
 * A downloaded HLS folder. generateMovieLocations sets both the server address and the file
 * address of the playlist, and movieURLWithWorkaroundForNoWifiLocalPlayback picks between them by
 * a user setting. size looks in memory first, then in the "cachedSize" file, then walks the whole
 * folder and writes the result to both; resetCachedSize clears both. deleteMovie writes a marker
 * before removal. debugReport and sendDebugInfoFromVC list the folder's files and the segments the
 * numbering shows missing.
 */
#include "library/movies/LocalFolderMovie.h"

#include "foundation/NSFileManagerQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/SupportMail.h"
#include "foundation/UIViewControllerMailCategory.h"
#include "helperlink/Params.h"
#include "library/server/LocalServerControl.h"
#include "platform/MailComposer.h"
#include "platform/QsFormat.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QS_DEFINE_LOGGING(LocalFolderMovie, 7)

LocalFolderMovie::LocalFolderMovie(const QString &path)
    : PathMovie(path)
{
}

LocalFolderMovie::~LocalFolderMovie() = default;

void LocalFolderMovie::generateMovieLocations()
{
    // Each component is escaped on its own, reserved characters (";?:@&=+$,") included, so a
    // folder named "Tom & Jerry?" stays one path component of the address.
    setMovieURL(LocalServerControl::urlForLocalFile(shortPath() + QLatin1Char('/') + PlaylistName));
    // The file address uses the full path, while the server address above uses shortPath.
    setFileURL(QUrl::fromLocalFile(QDir(path()).filePath(PlaylistName)));
}

void LocalFolderMovie::playMovie()
{
    generateMovieLocations();
    configureAndPushMovieViewController();
}

bool LocalFolderMovie::alwaysPlayInVLC() const
{
    return NSUserDefaultsQS::boolForKey(ForceVlcKey);
}

bool LocalFolderMovie::useFileInsteadOfServer() const
{
    return NSUserDefaultsQS::boolForKey(PlayFromFileKey);
}

QUrl LocalFolderMovie::movieURLWithWorkaroundForNoWifiLocalPlayback() const
{
    // The setting is read on each call, so a change applies at the next play; both addresses must
    // already be set, as playMovie and debugReport do first.
    return useFileInsteadOfServer() ? fileURL() : movieURL();
}

QString LocalFolderMovie::paramsPath() const
{
    return QDir(path()).filePath(ParamsName);
}

quint64 LocalFolderMovie::size()
{
    // Zero counts as unknown, as for an empty folder.
    if (const quint64 cached = folderSize())
        return cached;
    const QString cachedSizeFile = QDir(path()).filePath(CachedSizeName);
    QFile file(cachedSizeFile);
    if (file.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const quint64 stored = QString::fromUtf8(file.readAll()).trimmed().toULongLong(&ok);
        // A stored number is returned without filling the memory cache, so the file is read again
        // next time; text that is no number falls through to a walk that rewrites it.
        if (ok)
            return stored;
    }
    quint64 total = 0;
    // Hidden and system files and all subfolders count; links are skipped so linked data is not
    // added.
    QDirIterator files(path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        const QFileInfo info = files.fileInfo();
        if (!info.isSymLink())
            total += quint64(info.size());
    }
    // Written even when the total is 0; the memory cache then stays 0 and the next call reads the
    // file.
    NSFileManagerQS::saveString(qsFormat("%llu", total), cachedSizeFile);
    setFolderSize(total);
    return total;
}

void LocalFolderMovie::resetCachedSize()
{
    QFile::remove(QDir(path()).filePath(CachedSizeName));
    setFolderSize(0);
}

QString LocalFolderMovie::qualityInfo()
{
    const auto movieParams = params();
    // Integer megabytes: 1,572,864,000 bytes / 1,048,576 = 1500, giving "<description>, 1500 MB";
    // without params the text starts ", 1500 MB".
    return qsFormat("%@, %@", movieParams ? movieParams->setDescription() : QString(),
                    qsFormat(localized("%ld MB"), qint64(size() / 1048576)));
}

void LocalFolderMovie::deleteMovie()
{
    QSLogInfo("delete local folder movie");
    // A failed marker is only logged, and the removal goes ahead.
    if (!NSFileManagerQS::saveData(QByteArray(), QDir(path()).filePath(DeletedMarkerName), true))
        QSLogError("Unable to save deleted marker");
    PathMovie::deleteMovie();
}

QString LocalFolderMovie::imageString()
{
    return QStringLiteral("localMovie.png");
}

QString LocalFolderMovie::debugReport()
{
    generateMovieLocations();
    QString text = qsFormat("name: %@\n", title());
    text += qsFormat("url: %@\n", movieURL());
    text += qsFormat("file: %@\n", fileURL());
    const QDir folder(path());
    qint64 lastPart = 0;
    const bool listed = folder.exists();
    if (listed) {
        // The highest segment number found sets how many parts are expected.
        static const QRegularExpression partName(QStringLiteral("^stream-(\\d+)\\.ts$"));
        const QFileInfoList entries =
            folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            text += qsFormat("%@ - %llu\n", entry.fileName(), quint64(entry.size()));
            const auto match = partName.match(entry.fileName());
            if (match.hasMatch())
                lastPart = qMax(lastPart, match.captured(1).toLongLong());
        }
    }
    text += QStringLiteral("\n\n--mising parts--\n");
    // Example: stream-001.ts and stream-003.ts give lastPart 3, and "stream-002.ts" is not in the
    // text, so it is listed. The whole report is searched, and names are padded to three digits,
    // so "stream-1.ts" matches the pattern but is still listed as missing.
    for (qint64 part = 1; listed && part <= lastPart; ++part) {
        const QString name = qsFormat("stream-%03ld.ts", part);
        if (!text.contains(name))
            text += qsFormat("%@\n", name);
    }
    return text;
}

void LocalFolderMovie::sendDebugInfoFromVC(QObject *viewController)
{
    Q_UNUSED(viewController);
    const QString report = debugReport();
    MailComposer &composer = MailComposer::current();
    // The report is built before this check and is simply dropped when no mail can be sent.
    if (!composer.canSendMail()) {
        UIViewControllerMailCategory::showNotConfiguredAlert();
        return;
    }
    MailDraft draft;
    draft.recipients = {SupportMail::address()};
    draft.subject = qsFormat("Movie info for %@", title());
    draft.body = qsFormat("!!Please explain what the issue is here\n\n\n\n###########MovieInfo##############\n%@", report);
    // The playlist goes as "index.txt", a name that tells the mail program it is plain text; a
    // composer that cannot attach files gets it at the end of the text under that name.
    QFile playlist(fileURL().toLocalFile());
    // A missing or unreadable playlist is left out of the mail without notice.
    if (playlist.open(QIODevice::ReadOnly)) {
        const QByteArray contents = playlist.readAll();
        if (composer.canAttachFiles())
            draft.attachmentPath = SupportMail::attachmentFile(QStringLiteral("index.txt"), contents);
        else
            draft.body += qsFormat("\n\n--index.txt--\n%@", QString::fromUtf8(contents));
    }
    composer.compose(draft, [](MailComposer::Result result, const QString &error) {
        UIViewControllerMailCategory::mailComposeController(result, error);
    });
}

QStringList LocalFolderMovie::supportedActions()
{
    QStringList actions{ActionPlay, ActionPlayInVLC, ActionEditTags, ActionDelete, ActionSettings, ActionInfo};
    // The debug action appears only while the "QSDebugging" setting is on.
    if (NSUserDefaultsQS::boolForKey(DebuggingKey))
        actions << ActionDebug;
    return actions;
}

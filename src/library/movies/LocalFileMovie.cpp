/*
 * A movie played straight from a local file: playMovie reports the extension, points the movie URL
 * at the file and pushes the player. Deleting removes matching subtitles beside it before
 * PathMovie removes the movie. The size is read from the file once and cached, and tags go through
 * the shared LocalMovieTags store.
 */
#include "library/movies/LocalFileMovie.h"

#include "foundation/AnalyticsReporter.h"
#include "library/controller/LocalMovieTags.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QS_DEFINE_LOGGING(LocalFileMovie, 7)

LocalFileMovie::LocalFileMovie(const QString &path)
    : PathMovie(path)
{
    setDetailsAreImportant(true);
}

LocalFileMovie::~LocalFileMovie() = default;

void LocalFileMovie::playMovie()
{
    const QString extension = QFileInfo(path()).suffix().toLower();
    QVariantMap parameters;
    // A file with no extension reports no "type" key rather than an empty one.
    if (!extension.isEmpty())
        parameters.insert(QStringLiteral("type"), extension);
    AnalyticsReporter::report(QStringLiteral("playLocalFileMovie"), parameters);
    setMovieURL(QUrl::fromLocalFile(path()));
    configureAndPushMovieViewController();
}

QStringList LocalFileMovie::supportedActions()
{
    return {ActionPlay, ActionPlayInVLC, ActionEditTags, ActionDelete};
}

QString LocalFileMovie::imageString()
{
    return QStringLiteral("localMovie.png");
}

QString LocalFileMovie::suggestionIfPlaybackFails()
{
    return details();
}

void LocalFileMovie::deleteSrtFile()
{
    const QFileInfo movie(path());
    const QString folder = QFileInfo(Paths::documentsDir()).canonicalFilePath();
    // Canonical paths resolve links and "..", so a movie is judged by where it really lies; either
    // one is empty when its folder does not exist, and then nothing is removed. The added "/"
    // keeps a sibling such as "Documents2" from passing as inside "Documents".
    const QString movieFolder = movie.dir().canonicalPath();
    // Only subtitles of a movie kept in the local movie folder (at any depth) are ours to remove.
    if (folder.isEmpty() || movieFolder.isEmpty()
        || (movieFolder != folder && !movieFolder.startsWith(folder + QLatin1Char('/'))))
        return;
    // completeBaseName drops only the last extension: "a.b.mkv" looks for "a.b.srt" and "a.b.SRT".
    const QString base = movie.dir().filePath(movie.completeBaseName());
    for (const QString &extension : {QStringLiteral(".srt"), QStringLiteral(".SRT")}) {
        const QString subtitles = base + extension;
        // A movie named "x.srt" would otherwise be removed here as its own subtitles.
        if (subtitles == movie.filePath())
            continue; // the movie itself goes with the movie
        if (QFileInfo(subtitles).isFile())
            QFile::remove(subtitles);
    }
}

void LocalFileMovie::deleteMovie()
{
    QSLogInfo("delete local file movie");
    deleteSrtFile();
    PathMovie::deleteMovie();
}

bool LocalFileMovie::alwaysPlayInVLC() const
{
    const QString extension = QFileInfo(path()).suffix().toLower();
    return extension != QLatin1String("mov") && extension != QLatin1String("m4v")
           && extension != QLatin1String("mp4");
}

quint64 LocalFileMovie::size()
{
    // Zero means unknown, so an empty or missing file is checked again on every call.
    if (const quint64 cached = fileSize())
        return cached;
    const QFileInfo info(path());
    const quint64 bytes = info.isFile() ? quint64(info.size()) : 0;
    setFileSize(bytes);
    QSLogVerbose("local movie - %@ - %lld", title(), qint64(bytes));
    return bytes;
}

void LocalFileMovie::setTags(const QSet<QString> &tags)
{
    LocalMovieTags::sharedInstance().setTags(tags, this);
}

QSet<QString> LocalFileMovie::tags()
{
    return LocalMovieTags::sharedInstance().tagsForMovie(this);
}

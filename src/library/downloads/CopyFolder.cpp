/*
 * Prepares the local folder for a helper copy: it picks the helper, checks for a copy already
 * under way, finds a free folder name, writes the movie's parameters there and records the source
 * details. fill() then hands these to the copy object and relies on kept() to remove the folder
 * again when the copy's state cannot be saved.
 */
#include "library/downloads/CopyFolder.h"

#include "foundation/NSFileManagerQS.h"
#include "foundation/NSStringQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Params.h"
#include "helperlink/Remote.h"
#include "library/controller/MovieController.h"
#include "library/downloads/DownloadMovie2.h"
#include "library/movies/LocalFolderMovie.h"
#include "library/movies/RemoteMovie.h"
#include "platform/QsFormat.h"

#include <QDir>
#include <QFileInfo>

QS_DEFINE_LOGGING(CopyFolder, 7)

std::optional<CopyFolder> CopyFolder::makeForRemoteMovie(RemoteMovie &movie, const QString &stateFileName)
{
    // The helper that lists the movie is the one it is copied from.
    std::shared_ptr<Remote> current = CentralAccessFactory::sharedFactory().currentRemote();
    // The movie's own helper is preferred; the factory's current helper is only the fallback.
    Remote *remote = movie.remote() ? movie.remote() : current.get();
    if (!remote) {
        QSLogError("no helper to copy %@ from", movie.title());
        return std::nullopt;
    }
    const QString remoteFolder = movie.remoteFolderName();
    if (remoteFolder.isEmpty()) {
        QSLogError("no stream folder to copy %@ from", movie.title());
        return std::nullopt;
    }
    const QString base =
        MovieController::localMovieFolder() + QLatin1Char('/') + DownloadMovie2::folderNameForTitle(movie.title());
    // A state file in the title's folder means a copy already lives there; an empty stateFileName
    // skips this check.
    if (!stateFileName.isEmpty() && QFileInfo::exists(base + QLatin1Char('/') + stateFileName)) {
        QSLogInfo("downloader already exists");
        return std::nullopt;
    }
    // Whatever is there already stays: the copy gets a name of its own.
    QString folder = base;
    // For a title folder "Movie", "Movie" is tried first, then "Movie_1", "Movie_2", and so on; a
    // dangling symlink also counts as taken.
    for (int n = 1; QFileInfo::exists(folder) || QFileInfo(folder).isSymLink(); ++n)
        folder = base + QStringLiteral("_%1").arg(n);
    if (folder != base)
        QSLogInfo("folder already exists - copying into %@", folder);
    if (!QDir().mkdir(folder)) {
        QSLogError("dir not created");
        return std::nullopt;
    }

    const std::shared_ptr<Params> params = movie.params();
    // Without params an empty file is still written, so the folder always gets its ParamsName file
    // attempt.
    const QByteArray json = params ? params->qsJsonData() : QByteArray();
    if (params && json.isNull())
        QSLogError("-JSONRepresentation failed. %@", params->description());
    // A failed write is only logged; the folder is still handed back.
    if (!NSFileManagerQS::saveData(json, folder + QLatin1Char('/') + LocalFolderMovie::ParamsName, true))
        QSLogError("unable to write the parameters of %@", folder);

    CopyFolder made;
    made.path = folder;
    made.remoteId = remote->remoteId();
    made.baseAddress = qsFormat("%@/%@", remote->host(), NSStringQS::fullyEscapedStringForUrl(remoteFolder));
    // The duration is 0 when the movie has no params.
    made.duration = params ? double(params->movieDuration()) : 0;
    return made;
}

bool CopyFolder::kept(bool saved) const
{
    if (saved)
        return true;
    QSLogError("unable to save the copy state in %@", path);
    // Removes everything in the folder, the params file included.
    QDir(path).removeRecursively();
    return false;
}

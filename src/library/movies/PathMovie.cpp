/*
 * Implements a movie that is an entry of the local movie folder. Its path, play path and cached
 * parameters share one Guarded State, so each read and write goes through the guard; the title is
 * fixed at construction. Parameters are read from the sidecar file on first use and written back
 * when the tags change. Deleting removes the sidecar first and then the entry, recursing through
 * folders and removing an optional marker last so that an interrupted removal can be resumed.
 */
#include "library/movies/PathMovie.h"

#include "helperlink/Params.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

QS_DEFINE_LOGGING(PathMovie, 7)

PathMovie::PathMovie() = default;

// cleanPath drops a trailing slash, so "/a/b/" gives the title "b"; QFileInfo("/a/b/").fileName()
// alone would give an empty name.
PathMovie::PathMovie(const QString &path)
    : title_(QFileInfo(QDir::cleanPath(path)).fileName())
    , state_(State{path, QString(), nullptr})
{
}

PathMovie::~PathMovie() = default;

bool PathMovie::removeItemAtPath(const QString &path, QString *error, const QString &markerLast)
{
    bool ok = true;
    // Every failure is logged, but error receives only the first one, because ok turns false after
    // it and later calls skip the assignment.
    const auto fail = [&](const QString &item, const QString &reason) {
        QSLogError("error %@ : removing %@", reason, item);
        if (ok && error)
            *error = reason;
        ok = false;
    };
    const QFileInfo info(path);
    // exists() follows links, so a dangling link reports false; the isSymLink test keeps such a
    // link removable instead of failing here.
    if (!info.exists() && !info.isSymLink()) {
        fail(path, QStringLiteral("no such file or folder"));
        return false;
    }
    // A link to a folder is not descended into: it falls through to QFile::remove, which deletes
    // the link and leaves its target.
    if (info.isDir() && !info.isSymLink()) {
        const QDir dir(path);
        // Hidden and System bring in dot-files and special entries that would otherwise block
        // rmdir; NoDotAndDotDot keeps the recursion out of "." and "..".
        QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const auto isMarker = [&markerLast](const QFileInfo &entry) {
            return !markerLast.isEmpty() && entry.fileName() == markerLast;
        };
        // Moves the marker entry to the end while keeping the others' order; with an empty
        // markerLast nothing matches and the order is unchanged.
        std::stable_partition(entries.begin(), entries.end(), [&](const QFileInfo &entry) { return !isMarker(entry); });
        for (const QFileInfo &entry : entries) {
            // Once an earlier entry has failed, returns before the marker and the folder are
            // touched, so the marker survives for the next pass.
            if (isMarker(entry) && !ok)
                return false;
            QString entryError;
            // The recursion passes no marker, so markerLast only applies directly inside the top
            // folder; the child's error is kept only if it is the first.
            if (!removeItemAtPath(entry.filePath(), &entryError) && ok) {
                if (error)
                    *error = entryError;
                ok = false;
            }
        }
        // Tried even after child failures; it then fails on the non-empty folder, which is logged
        // while error keeps the first failure.
        if (!QDir().rmdir(path))
            fail(path, QStringLiteral("folder not removed"));
        return ok;
    }
    QFile file(path);
    if (!file.remove())
        fail(path, file.errorString());
    return ok;
}

void PathMovie::deleteMovie()
{
    // The sidecar is removed separately: if it fails, the failure is only logged and the entry is
    // still deleted.
    const QString parameters = paramsPath();
    if (!parameters.isNull() && QFileInfo::exists(parameters)) {
        QString error;
        if (!removeItemAtPath(parameters, &error))
            QSLogError("error deleting params file at %@ - %@", parameters, error);
    }
    const QString entry = path();
    QString error;
    if (removeItemAtPath(entry, &error, removalMarker()))
        QSLogInfo("deleted %@", entry);
    else
        QSLogError("error deleting file at %@ - %@", entry, error);
}

QString PathMovie::shortPath() const
{
    const QString entry = path();
    const QString folder = Paths::documentsDir();
    // A plain text prefix test: with documents "/docs", "/docs/Film.mp4" gives "/Film.mp4"; a path
    // outside it is returned whole.
    if (entry.startsWith(folder))
        return entry.mid(folder.size());
    return entry;
}

QString PathMovie::title()
{
    return title_;
}

quint64 PathMovie::size()
{
    QSLogError("ERROR!!! - calling size on path movie although it isn't defined");
    return 0;
}

QString PathMovie::paramsPath() const
{
    return path() + QStringLiteral(".params.txt");
}

void PathMovie::loadParams()
{
    const QString file = paramsPath();
    // A missing or unreadable file gives an empty Params, so the cache is never left null after
    // loading.
    std::shared_ptr<Params> loaded = file.isNull() ? nullptr : Params::paramsWithFile(file);
    if (!loaded)
        loaded = std::make_shared<Params>();
    setCachedParams(loaded);
}

std::shared_ptr<Params> PathMovie::params()
{
    if (!cachedParams())
        loadParams();
    return cachedParams();
}

void PathMovie::saveParams()
{
    const QString file = paramsPath();
    const auto current = params();
    if (file.isNull() || !current)
        return;
    if (!current->saveToFile(file))
        QSLogError("could not save params to %@", file);
}

void PathMovie::setTags(const QSet<QString> &tags)
{
    // Equal tags leave the sidecar file untouched.
    if (tags == this->tags())
        return;
    if (const auto current = params()) {
        current->setTags(tags);
        saveParams();
    }
}

QSet<QString> PathMovie::tags()
{
    const auto current = params();
    return current ? current->tags() : QSet<QString>();
}

QString PathMovie::path() const
{
    return state_.get(&State::path);
}

void PathMovie::setPath(const QString &path)
{
    state_.set(&State::path, path);
}

QString PathMovie::playPath() const
{
    return state_.get(&State::playPath);
}

void PathMovie::setPlayPath(const QString &playPath)
{
    state_.set(&State::playPath, playPath);
}

std::shared_ptr<Params> PathMovie::cachedParams() const
{
    return state_.get(&State::cachedParams);
}

void PathMovie::setCachedParams(const std::shared_ptr<Params> &params)
{
    state_.set(&State::cachedParams, params);
}

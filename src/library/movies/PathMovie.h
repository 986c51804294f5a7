#pragma once

#include "library/movies/Movie.h"
#include "platform/Guarded.h"

#include <QString>
#include <memory>

class Params;

// A movie that is an entry of the local movie folder: a file or a folder, named by its path. Its
// parameters (tags, server id, quality) live in a JSON file beside it, read on first use. Made by
// Movie::movieForPath, possibly on the rescan's queue; moved to the main thread at creation and
// used there, except path(), title() and the size caches, which any thread may read (a copy's
// queue updates, the rescan).
class PathMovie : public Movie
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    PathMovie();
    explicit PathMovie(const QString &path);
    ~PathMovie() override;

    // Removes the parameters file (when there is one), then the entry itself (its removalMarker()
    // last); an item that cannot be removed is logged and the rest still goes.
    void deleteMovie() override;
    // The path from the local movie folder on: "/<entry name>".
    QString shortPath() const;
    QString title() override;
    bool isFileBased() const override { return true; }
    // The size in bytes; each kind of entry gives its own.
    virtual quint64 size();

    // The parameters file: the path with ".params.txt" added; null when the kind has none.
    virtual QString paramsPath() const;
    void loadParams();
    std::shared_ptr<Params> params() override;
    // Writes params() to paramsPath().
    void saveParams();
    void setTags(const QSet<QString> &tags) override;
    QSet<QString> tags() override;

    QString path() const;
    void setPath(const QString &path);
    QString playPath() const;
    void setPlayPath(const QString &playPath);
    std::shared_ptr<Params> cachedParams() const;
    void setCachedParams(const std::shared_ptr<Params> &params);

    // Removes a file, a link (never what it points to) or a folder with everything below it,
    // going on past items that fail: each failure is logged as "error %@ : removing %@". The entry
    // named markerLast directly inside the folder goes after every other one, and stays when any
    // of them failed, so that a later pass finishes the job. Answers whether everything went;
    // error (optional) gets the first failure.
    static bool removeItemAtPath(const QString &path, QString *error = nullptr, const QString &markerLast = QString());

protected:
    // The name of the marker inside the entry that says its removal is under way; none here.
    virtual QString removalMarker() const { return {}; }
    QString pathForMovieId() const override { return path(); }

private:
    const QString title_; // fixed at creation
    struct State
    {
        QString path;
        QString playPath;
        std::shared_ptr<Params> cachedParams;
    };
    Guarded<State> state_;
};

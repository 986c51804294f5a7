#pragma once

#include "foundation/QSOrderedMutableDictionary.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Movie;

// The movies the list screens show, gathered into titled sections for the chosen filter (all,
// recent, local, one tag): the current remote's movies and recents, the local movies, and an
// "Info" section; the frozen sections while the list is locked; the tags seen so far. Main
// thread only.
class MovieSections
{
public:
    using MovieList = QList<std::shared_ptr<Movie>>;
    using MovieSource = std::function<MovieList()>;

    // Both sources are read each time sections are gathered: the local movies, and the rows
    // the "Info" section begins with.
    MovieSections(MovieSource localMovies, MovieSource infoRows);

    // "Movies on this computer".
    static QString titleForLocalMovies();
    int movieTypesToShow() const { return movieTypesToShow_; }
    void setMovieTypesToShow(int types) { movieTypesToShow_ = types; }
    QString tagToShow() const { return tagToShow_; }
    void setTagToShow(const QString &tag) { tagToShow_ = tag; }
    QString titleForVisibleMovies() const;
    bool tagsMeetDisplayRequirement(const QSet<QString> &tags) const;
    QSOrderedMutableDictionary moviesForMode(int filter) const;
    QSOrderedMutableDictionary moviesToShowArrangedBySection() const;
    static MovieList moviesInSection(const QSOrderedMutableDictionary &sections, const QString &title);
    MovieList allMovies() const;
    void setMovieListLocked(bool locked);
    bool movieListLocked() const { return snapshotOfMovies_.has_value(); }
    MovieList selectedMoviesIncludingLocal(bool includeLocal) const;
    QStringList allTags();
    QHash<QString, int> countedTags() const;
    double durationFromOtherMoviesForMovie(const std::shared_ptr<Movie> &movie) const;
    std::shared_ptr<Movie> deleteMeMovie() const { return deleteMeMovie_; }

private:
    const MovieSource localMovies_;
    const MovieSource infoRows_;
    int movieTypesToShow_ = 0;
    QString tagToShow_;
    std::optional<QSOrderedMutableDictionary> snapshotOfMovies_;
    std::shared_ptr<Movie> deleteMeMovie_;
    QStringList accumulatedTags_;
};

/*
 * Builds the titled sections the screens show. Each moviesForMode call reads the current remote's
 * movies and recent movies, takes the local list from a callback and picks sections by filter. It
 * then adds an "Info" section from the second callback, plus the delete-me row. Locking stores one
 * such result, which moviesToShowArrangedBySection returns until unlocking. Tags, selections,
 * counts and durations are derived from those sections, de-duplicated by object; the accumulated
 * tag list only grows.
 */
#include "library/controller/MovieSections.h"

#include "foundation/QSCloudDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "helperlink/RemoteMovieItem.h"
#include "library/controller/MovieController.h"
#include "library/movies/DeleteMeMovie.h"
#include "library/movies/LocalFolderMovie.h"
#include "library/movies/Movie.h"
#include "platform/QsFormat.h"

#include <QCollator>
#include <QCoreApplication>
#include <algorithm>

QS_LOGGING_AS(MovieController)

namespace {

QString localized(const char *text)
{
    return QCoreApplication::translate("MovieController", text);
}

MovieSections::MovieList moviesOfItems(const Remote::MovieList &items)
{
    MovieSections::MovieList movies;
    movies.reserve(items.size());
    for (const auto &item : items) {
        // Only items that are Movie objects are kept; other entries are dropped.
        if (auto movie = std::dynamic_pointer_cast<Movie>(item))
            movies << movie;
    }
    return movies;
}

MovieSections::MovieList distinctMovies(const QSOrderedMutableDictionary &sections)
{
    MovieSections::MovieList movies;
    QSet<Movie *> seen;
    for (const QString &title : sections.allKeys()) {
        for (const auto &movie : MovieSections::moviesInSection(sections, title)) {
            // Keeps the first appearance of each object in section order; two objects with the
            // same id both stay, and nulls are skipped.
            if (movie && !seen.contains(movie.get())) {
                seen.insert(movie.get());
                movies << movie;
            }
        }
    }
    return movies;
}

} // namespace

MovieSections::MovieSections(MovieSource localMovies, MovieSource infoRows)
    : localMovies_(std::move(localMovies))
    , infoRows_(std::move(infoRows))
    , deleteMeMovie_(std::make_shared<DeleteMeMovie>())
{
    accumulatedTags_ << localized("Movies") << localized("TV Shows");
}

QString MovieSections::titleForLocalMovies()
{
    return qsFormat("%@ %@", localized("Movies on this"), localized("computer"));
}

QString MovieSections::titleForVisibleMovies() const
{
    switch (movieTypesToShow_) {
    case MovieController::FilterAll:
        return localized("All movies");
    case MovieController::FilterRecent:
        return localized("Recent movies");
    case MovieController::FilterLocal:
        return titleForLocalMovies();
    case MovieController::FilterTag:
        return tagToShow_ == MovieController::UntaggedMovieTag ? localized("Untagged movies") : tagToShow_;
    default:
        return {};
    }
}

// A movie passes when its tags hold the chosen tag; a movie with no tags passes only when the
// untagged marker is chosen. Example: with "Kids", {"Kids","Drama"} passes and {} fails; with the
// marker, {} passes.
bool MovieSections::tagsMeetDisplayRequirement(const QSet<QString> &tags) const
{
    if (tags.contains(tagToShow_))
        return true;
    if (!tags.isEmpty())
        return false;
    return tagToShow_ == MovieController::UntaggedMovieTag;
}

QSOrderedMutableDictionary MovieSections::moviesForMode(int filter) const
{
    const std::shared_ptr<Remote> remote = CentralAccessFactory::sharedFactory().currentRemote();
    std::optional<MovieList> remoteList;
    std::optional<MovieList> recentList;
    if (remote) {
        const MovieList movies = moviesOfItems(remote->remoteMovies());
        // An empty remote list counts as absent, so no empty "Movies" section appears, but the
        // recent list is kept even when empty, so filter 1 can add an empty "Recent Movies".
        if (!movies.isEmpty())
            remoteList = movies;
        recentList = moviesOfItems(remote->recentMovieDictionaries());
    }
    std::optional<MovieList> localList;
    if (const MovieList movies = localMovies_(); !movies.isEmpty())
        localList = movies;

    QSOrderedMutableDictionary sections;
    const auto add = [&sections](const QString &title, const MovieList &movies) {
        sections.setObject(QVariant::fromValue(movies), title);
    };
    const auto tagged = [this](const MovieList &movies) {
        MovieList shown;
        for (const auto &movie : movies) {
            if (tagsMeetDisplayRequirement(movie->tags()))
                shown << movie;
        }
        return shown;
    };

    switch (filter) {
    case MovieController::FilterAll:
        // Recents lead filter 0 only when the remote lists more than five movies and the synced
        // flag is set; three or more recents are cut to the first two, fewer stay whole. Example:
        // 7 give 2, 2 give 2, 1 gives 1.
        if (recentList && remoteList && remoteList->size() > 5
            && QSCloudDefaults::boolForKey(MovieController::ShowRecentsKey))
            add(localized("Recent Movies"), recentList->size() >= 3 ? recentList->mid(0, 2) : *recentList);
        if (remoteList)
            add(localized("Movies"), *remoteList);
        if (localList)
            add(titleForLocalMovies(), *localList);
        break;
    case MovieController::FilterRecent:
        if (recentList)
            add(localized("Recent Movies"), *recentList);
        break;
    case MovieController::FilterLocal:
        if (localList)
            add(titleForLocalMovies(), *localList);
        break;
    case MovieController::FilterTag:
        // Filter 3 keeps only movies passing the tag rule and leaves out a section that ends up
        // empty.
        if (remoteList) {
            if (const MovieList shown = tagged(*remoteList); !shown.isEmpty())
                add(localized("Movies"), shown);
        }
        if (localList) {
            if (const MovieList shown = tagged(*localList); !shown.isEmpty())
                add(titleForLocalMovies(), shown);
        }
        break;
    default:
        break;
    }

    // The delete-me row needs another section, no dismissal in the store, and a public mode other
    // than 0 or 2; with no remote the mode counts as 0, so the row is left out.
    const int publicMode = remote ? remote->publicModeState() : 0;
    MovieList info = infoRows_();
    if (!sections.isEmpty() && !QSCloudDefaults::boolForKey(MovieController::DeleteMeDeletedKey) && publicMode != 0
        && publicMode != 2)
        info << deleteMeMovie_;
    // Info is added last, and may be the only section when the info callback gave rows.
    if (!info.isEmpty())
        add(localized("Info"), info);
    return sections;
}

QSOrderedMutableDictionary MovieSections::moviesToShowArrangedBySection() const
{
    if (snapshotOfMovies_) {
        QSLogInfo("returning snapshot of movies");
        // The stored snapshot is returned as it was, so library changes show only after unlocking.
        return *snapshotOfMovies_;
    }
    return moviesForMode(movieTypesToShow_);
}

MovieSections::MovieList MovieSections::moviesInSection(const QSOrderedMutableDictionary &sections,
                                                        const QString &title)
{
    return sections.objectForKey(title).value<MovieList>();
}

MovieSections::MovieList MovieSections::allMovies() const
{
    // Always filter 0, whatever the chosen filter or lock, so counts and durations see remote,
    // local and info rows.
    return distinctMovies(moviesForMode(MovieController::FilterAll));
}

void MovieSections::setMovieListLocked(bool locked)
{
    // Locking while locked keeps the old snapshot, since moviesToShowArrangedBySection returns it.
    if (locked)
        snapshotOfMovies_ = moviesToShowArrangedBySection();
    else
        snapshotOfMovies_.reset();
}

MovieSections::MovieList MovieSections::selectedMoviesIncludingLocal(bool includeLocal) const
{
    MovieList selected;
    for (const auto &movie : distinctMovies(moviesToShowArrangedBySection())) {
        if (!movie->selected())
            continue;
        // Helper movies count whenever selected; others need includeLocal and canBeSelected.
        const bool helperMovie = dynamic_cast<RemoteMovieItem *>(movie.get()) != nullptr;
        if (helperMovie || (includeLocal && movie->canBeSelected()))
            selected << movie;
    }
    return selected;
}

QStringList MovieSections::allTags()
{
    for (const auto &movie : distinctMovies(moviesToShowArrangedBySection())) {
        for (const QString &tag : movie->tags()) {
            if (!accumulatedTags_.contains(tag))
                accumulatedTags_ << tag;
        }
    }
    // A fixed US English collator gives the same order under any system locale; stable_sort keeps
    // the earlier order among tags equal apart from case.
    QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(accumulatedTags_.begin(), accumulatedTags_.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return accumulatedTags_;
}

QHash<QString, int> MovieSections::countedTags() const
{
    QHash<QString, int> counts;
    for (const auto &movie : allMovies()) {
        const QSet<QString> tags = movie->tags();
        // An untagged movie counts once under the marker; a movie with three tags adds one to
        // each.
        if (tags.isEmpty()) {
            ++counts[MovieController::UntaggedMovieTag];
            continue;
        }
        for (const QString &tag : tags)
            ++counts[tag];
    }
    return counts;
}

double MovieSections::durationFromOtherMoviesForMovie(const std::shared_ptr<Movie> &movie) const
{
    if (!movie)
        return 0;
    const QString id = movie->serverIdOrHash();
    if (id.isEmpty())
        return 0;
    // Skips the movie itself and copies in progress, then returns the first nonzero length among
    // movies of the same id, in section order.
    for (const auto &other : allMovies()) {
        if (other == movie)
            continue;
        if (const auto *folder = dynamic_cast<LocalFolderMovie *>(other.get()); folder && folder->isCopyInProgress())
            continue;
        if (other->serverIdOrHash() != id)
            continue;
        if (const double length = other->duration(); length != 0)
            return length;
    }
    return 0;
}

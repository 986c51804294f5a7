#include "library/controller/MovieController.h"

#include "foundation/NSTimerQSBlockTimer.h"
#include "foundation/NSUserDefaultsQS.h"
#include "library/downloads/DownloadManager.h"
#include "library/downloads/DownloadManager2.h"
#include "library/downloads/DownloadMovie2.h"
#include "library/movies/RemoteMovie.h"

#include "foundation/NSFileManagerQS.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSJsonableDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "helperlink/RemoteMovieItem.h"
#include "library/movies/DeleteMeMovie.h"
#include "library/controller/DirectoryWatcher.h"
#include "library/controller/IncomingFileCopy.h"
#include "library/movies/InfoMovie.h"
#include "foundation/QSBlockAlertView.h"
#include "library/movies/LocalFileMovie.h"
#include "library/movies/LocalFolderMovie.h"
#include "library/movies/Movie.h"
#include "library/movies/MovieScreens.h"
#include "library/controller/MovieTransfer.h"
#include "library/movies/NSStringFiletype.h"
#include "library/movies/StreamMovie.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/QsFormat.h"
#include "platform/SerialQueue.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>
#include <algorithm>

QS_DEFINE_LOGGING(MovieController, 7)

namespace {

std::unique_ptr<MovieController> &instance()
{
    static std::unique_ptr<MovieController> controller;
    return controller;
}

// Natural order as people expect it for names: case ignored, runs of digits by value, and
// equal-looking names still in a fixed order. An explicit locale, since under LANG=C the
// collator's numeric mode does nothing.
QCollator titleCollator()
{
    QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    return collator;
}

MovieController::MovieList moviesOfItems(const Remote::MovieList &items)
{
    MovieController::MovieList movies;
    movies.reserve(items.size());
    for (const auto &item : items) {
        if (auto movie = std::dynamic_pointer_cast<Movie>(item))
            movies << movie;
    }
    return movies;
}

} // namespace

// ---- creation

MovieController &MovieController::sharedInstance()
{
    auto &controller = instance();
    if (!controller)
        controller.reset(new MovieController);
    return *controller;
}

MovieController *MovieController::instanceIfMade()
{
    return instance().get();
}

void MovieController::resetForTesting()
{
    instance().reset();
}

MovieController::MovieController()
    : rescanQueue_(std::make_unique<SerialQueue>(QThread::LowPriority))
{
    setMovieTypesToShow(FilterAll);
    deleteMeMovie_ = std::make_shared<DeleteMeMovie>();
    accumulatedTags_ << localized("Movies") << localized("TV Shows");
    const QString folder = localMovieFolder();
    if (!Paths::ensureDir(folder))
        QSLogError("cannot create the local movie folder %@", folder);
    docWatcher_ = DirectoryWatcher::watchFolderWithPath(folder, this);
    updateLocalMoviesForceUpdate(false);
    QPointer<MovieController> self(this);
    NSNotificationCenterQS::addObserverOwnedBy(this, CentralAccessFactory::WillResignActiveNotification,
                                               [self](const Notification &) {
                                                   if (self)
                                                       self->goingToBackground();
                                               });
    // Copies asked for by the movies, and the files the download manager finishes, come here.
    MovieDownloads::install(this);
    DownloadManager2::setDelegate(this);
}

MovieController::~MovieController()
{
    if (MovieDownloads::current() == this)
        MovieDownloads::install(nullptr);
    if (DownloadManager2::delegate() == this)
        DownloadManager2::setDelegate(nullptr);
    if (backgroundFetchTimer_)
        backgroundFetchTimer_->invalidate();
    docWatcher_.reset();
    // Rescans still running read this object.
    rescanQueue_.reset();
}

QString MovieController::localized(const char *text)
{
    return QCoreApplication::translate("MovieController", text);
}

// ---- the local movie folder

QString MovieController::localMovieFolder()
{
    return Paths::documentsDir();
}

bool MovieController::urlIsMovieType(const QUrl &url)
{
    const QString type = NSStringFiletype::filetypeFromPath(url);
    return type == QLatin1String("movie.png") || type == QLatin1String("unknown.png");
}

void MovieController::emptyInbox()
{
    QSLogInfo("Empty Inbox");
    const QDir inbox(QDir(localMovieFolder()).filePath(InboxName));
    const QDateTime now = Clock::current().now();
    const QFileInfoList entries =
        inbox.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QDateTime modified = entry.lastModified().toUTC();
        if (!modified.isValid() || modified.secsTo(now) <= InboxMaxAgeSeconds)
            continue;
        QString error;
        PathMovie::removeItemAtPath(entry.filePath(), &error);
        QSLogInfo("Deleting: %@, error: %@", entry.filePath(), error);
    }
}

MovieController::MovieList MovieController::localMovies() const
{
    QMutexLocker lock(&localMoviesMutex_);
    return localMovies_;
}

void MovieController::setLocalMovies(const MovieList &movies)
{
    QMutexLocker lock(&localMoviesMutex_);
    localMovies_ = movies;
}

void MovieController::addLocalMoviesAtPath(const QString &folder, MovieList &movies)
{
    const QFileInfo info(folder);
    if (!info.isDir()) {
        QSLogError("path didn't exist - or wasn't a directory :%@", folder);
        return;
    }
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : names) {
        if (auto movie = Movie::movieForPath(QDir(folder).filePath(name))) {
            QSLogVerbose("adding local movie : %@", movie->title());
            movies << movie;
        }
    }
}

void MovieController::sortByTitle(MovieList &movies)
{
    const QCollator collator = titleCollator();
    QList<std::pair<QString, std::shared_ptr<Movie>>> titled;
    titled.reserve(movies.size());
    for (const auto &movie : std::as_const(movies))
        titled.append({movie->title(), movie});
    std::stable_sort(titled.begin(), titled.end(), [&collator](const auto &a, const auto &b) {
        const int order = collator.compare(a.first, b.first);
        if (order != 0)
            return order < 0;
        return a.first < b.first;
    });
    movies.clear();
    for (const auto &entry : std::as_const(titled))
        movies << entry.second;
}

void MovieController::updateLocalMoviesForceUpdate(bool force)
{
    const QPointer<MovieController> self(this);
    const QString folder = localMovieFolder();
    rescanQueue_->async([this, self, force, folder] {
        MovieList found;
        addLocalMoviesAtPath(folder, found);
        // The other edition learns whether there is anything to send, whatever happens to the list.
        MovieTransfer::sharedInstance().setHasSendableMovies(!found.isEmpty());
        if (!force && found.size() == localMovies().size())
            return;
        sortByTitle(found);
        runOnMain([self, found] {
            if (!self)
                return;
            self->setLocalMovies(found);
            NSNotificationCenterQS::postNotificationName(MoviesChangedNotification, self);
        });
    });
}

void MovieController::waitForRescans()
{
    rescanQueue_->waitForDone();
}

void MovieController::directoryDidChange(DirectoryWatcher *watcher)
{
    Q_UNUSED(watcher);
    QSLogInfo("local directory contents change");
    updateLocalMoviesForceUpdate(false);
}

// ---- incoming files and addresses

const QStringList &MovieController::streamSchemes()
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtsp"),
                                     QStringLiteral("rtmp"), QStringLiteral("mms"),   QStringLiteral("mmsh"),
                                     QStringLiteral("udp"),  QStringLiteral("rtp")};
    return schemes;
}

bool MovieController::handleIncomingURL(const QUrl &url)
{
    if (url.isLocalFile()) {
        copyURL(url);
        return true;
    }
    const QString scheme = url.scheme().toLower();
    if (streamSchemes().contains(scheme) && !url.host().isEmpty()) {
        streamURL(url);
        return true;
    }
    // Devices, desktop capture and other local sources a player could open are not streams.
    QSLogError("refused incoming address with the scheme \"%@\"", scheme);
    auto alert = QSBlockAlertView::alertWithTitle(
        QStringLiteral("Cannot play this address"),
        qsFormat("Only network streams (%@) can be played. \"%@\" addresses are not accepted.",
                 streamSchemes().join(QStringLiteral(", ")), scheme.isEmpty() ? QStringLiteral("?") : scheme),
        QStringLiteral("OK"));
    alert->show();
    return true;
}

void MovieController::streamURL(const QUrl &url)
{
    auto stream = std::make_shared<StreamMovie>(url);
    MovieScreens *screens = MovieScreens::current();
    if (!screens) {
        QSLogError("no player screens to stream %@", url.toString(QUrl::RemoveUserInfo));
        return;
    }
    screens->showPlayer(MovieScreens::Player::Vlc, stream);
}

void MovieController::playURL(const QUrl &fileURL)
{
    const auto movie = Movie::adoptOnMainThread(new LocalFileMovie(fileURL.toLocalFile()));
    movie->setPlayWithVLC(true);
    movie->play();
}

void MovieController::copyURL(const QUrl &fileURL)
{
    const QString source = fileURL.toLocalFile();
    QPointer<MovieController> self(this);
    auto copy = std::make_unique<IncomingFileCopy>(
        source, localMovieFolder(), [self](IncomingFileCopy *finished, const QString &path, const QString &error) {
            if (self)
                self->finishIncomingCopy(finished, path, error);
        });
    if (!copy->start()) {
        QSLogError("copying incoming file %@: %@", source, copy->error());
        QSBlockAlertView::alertWithTitle(QStringLiteral("Cannot copy this file"), copy->error(), QStringLiteral("OK"))
            ->show();
        return;
    }
    incomingCopies_.push_back(std::move(copy));
    NSNotificationCenterQS::postNotificationName(MoviesChangedNotification, this);
}

void MovieController::finishIncomingCopy(IncomingFileCopy *copy, const QString &path, const QString &error)
{
    const auto found = std::find_if(incomingCopies_.begin(), incomingCopies_.end(),
                                    [copy](const auto &held) { return held.get() == copy; });
    if (found == incomingCopies_.end())
        return;
    const std::unique_ptr<IncomingFileCopy> done = std::move(*found);
    incomingCopies_.erase(found);
    NSNotificationCenterQS::postNotificationName(MoviesChangedNotification, this);
    if (!error.isEmpty()) {
        QSLogError("copying incoming file %@: %@", done->source(), error);
        QSBlockAlertView::alertWithTitle(QStringLiteral("Cannot copy this file"),
                                         qsFormat("\"%@\" could not be copied: %@",
                                                  QFileInfo(done->source()).fileName(), error),
                                         QStringLiteral("OK"))
            ->show();
        return;
    }
    updateLocalMoviesForceUpdate(true);
    playURL(QUrl::fromLocalFile(path));
}

MovieController::MovieList MovieController::incomingCopyRows() const
{
    MovieList rows;
    for (const auto &copy : incomingCopies_)
        rows << copy->row();
    return rows;
}

// ---- sections

QString MovieController::titleForLocalMovies()
{
    return qsFormat("%@ %@", localized("Movies on this"), localized("computer"));
}

void MovieController::setMovieTypesToShow(int types)
{
    movieTypesToShow_ = types;
    NSNotificationCenterQS::postNotificationName(TypesChangedNotification, this);
}

QString MovieController::titleForVisibleMovies() const
{
    switch (movieTypesToShow_) {
    case FilterAll:
        return localized("All movies");
    case FilterRecent:
        return localized("Recent movies");
    case FilterLocal:
        return titleForLocalMovies();
    case FilterTag:
        return tagToShow_ == UntaggedMovieTag ? localized("Untagged movies") : tagToShow_;
    default:
        return {};
    }
}

bool MovieController::tagsMeetDisplayRequirement(const QSet<QString> &tags) const
{
    if (tags.contains(tagToShow_))
        return true;
    if (!tags.isEmpty())
        return false;
    return tagToShow_ == UntaggedMovieTag;
}

QSOrderedMutableDictionary MovieController::moviesForMode(int filter)
{
    const std::shared_ptr<Remote> remote = CentralAccessFactory::sharedFactory().currentRemote();
    std::optional<MovieList> remoteList;
    std::optional<MovieList> recentList;
    if (remote) {
        const MovieList movies = moviesOfItems(remote->remoteMovies());
        if (!movies.isEmpty())
            remoteList = movies;
        recentList = moviesOfItems(remote->recentMovieDictionaries());
    }
    std::optional<MovieList> localList;
    if (const MovieList movies = localMovies(); !movies.isEmpty())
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
    case FilterAll:
        if (recentList && remoteList && remoteList->size() > 5 && QSCloudDefaults::boolForKey(ShowRecentsKey))
            add(localized("Recent Movies"), recentList->size() >= 3 ? recentList->mid(0, 2) : *recentList);
        if (remoteList)
            add(localized("Movies"), *remoteList);
        if (localList)
            add(titleForLocalMovies(), *localList);
        break;
    case FilterRecent:
        if (recentList)
            add(localized("Recent Movies"), *recentList);
        break;
    case FilterLocal:
        if (localList)
            add(titleForLocalMovies(), *localList);
        break;
    case FilterTag:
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

    const int publicMode = remote ? remote->publicModeState() : 0;
    MovieList info = incomingCopyRows();
    if (!sections.isEmpty() && !QSCloudDefaults::boolForKey(DeleteMeDeletedKey) && publicMode != 0 && publicMode != 2)
        info << deleteMeMovie_;
    if (!info.isEmpty())
        add(localized("Info"), info);
    return sections;
}

QSOrderedMutableDictionary MovieController::moviesToShowArrangedBySection()
{
    if (snapshotOfMovies_) {
        QSLogInfo("returning snapshot of movies");
        return *snapshotOfMovies_;
    }
    return moviesForMode(movieTypesToShow_);
}

MovieController::MovieList MovieController::moviesInSection(const QSOrderedMutableDictionary &sections,
                                                            const QString &title)
{
    return sections.objectForKey(title).value<MovieList>();
}

namespace {

MovieController::MovieList distinctMovies(const QSOrderedMutableDictionary &sections)
{
    MovieController::MovieList movies;
    QSet<Movie *> seen;
    for (const QString &title : sections.allKeys()) {
        for (const auto &movie : MovieController::moviesInSection(sections, title)) {
            if (movie && !seen.contains(movie.get())) {
                seen.insert(movie.get());
                movies << movie;
            }
        }
    }
    return movies;
}

} // namespace

MovieController::MovieList MovieController::allMovies()
{
    return distinctMovies(moviesForMode(FilterAll));
}

void MovieController::setMovieListLocked(bool locked)
{
    if (locked)
        snapshotOfMovies_ = moviesToShowArrangedBySection();
    else
        snapshotOfMovies_.reset();
}

MovieController::MovieList MovieController::selectedMoviesIncludingLocal(bool includeLocal)
{
    MovieList selected;
    for (const auto &movie : distinctMovies(moviesToShowArrangedBySection())) {
        if (!movie->selected())
            continue;
        const bool helperMovie = dynamic_cast<RemoteMovieItem *>(movie.get()) != nullptr;
        if (helperMovie || (includeLocal && movie->canBeSelected()))
            selected << movie;
    }
    return selected;
}

QStringList MovieController::allTags()
{
    for (const auto &movie : distinctMovies(moviesToShowArrangedBySection())) {
        for (const QString &tag : movie->tags()) {
            if (!accumulatedTags_.contains(tag))
                accumulatedTags_ << tag;
        }
    }
    QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(accumulatedTags_.begin(), accumulatedTags_.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return accumulatedTags_;
}

QHash<QString, int> MovieController::countedTags()
{
    QHash<QString, int> counts;
    for (const auto &movie : allMovies()) {
        const QSet<QString> tags = movie->tags();
        if (tags.isEmpty()) {
            ++counts[UntaggedMovieTag];
            continue;
        }
        for (const QString &tag : tags)
            ++counts[tag];
    }
    return counts;
}

double MovieController::durationFromOtherMoviesForMovie(const std::shared_ptr<Movie> &movie)
{
    if (!movie)
        return 0;
    const QString id = movie->serverIdOrHash();
    if (id.isEmpty())
        return 0;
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

// ---- the internet-stream history

QList<std::shared_ptr<StreamMovie>> MovieController::previousStreams()
{
    if (!streamArray_) {
        StreamMovie::registerJsonType();
        QList<std::shared_ptr<StreamMovie>> streams;
        for (const QVariant &element : QSCloudDefaults::jsonableObjectForKey(StreamHistoryKey).toList()) {
            if (auto stream = std::dynamic_pointer_cast<StreamMovie>(QSJsonableDefaults::fromVariant(element)))
                streams << stream;
        }
        streamArray_ = streams;
    }
    return *streamArray_;
}

void MovieController::addStream(const std::shared_ptr<StreamMovie> &stream)
{
    if (!stream)
        return;
    QList<std::shared_ptr<StreamMovie>> streams = previousStreams();
    streams.removeIf([&stream](const std::shared_ptr<StreamMovie> &old) { return old->isEqual(stream.get()); });
    streams.prepend(stream);
    if (streams.size() > MaxStreams)
        streams.resize(MaxStreams);
    streamArray_ = streams;
    saveStreams();
}

void MovieController::deleteStream(const std::shared_ptr<StreamMovie> &stream)
{
    if (!stream)
        return;
    QList<std::shared_ptr<StreamMovie>> streams = previousStreams();
    streams.removeIf([&stream](const std::shared_ptr<StreamMovie> &old) { return old->isEqual(stream.get()); });
    streamArray_ = streams;
    saveStreams();
}

void MovieController::saveStreams()
{
    QVariantList stored;
    for (const auto &stream : previousStreams())
        stored << QSJsonableDefaults::toVariant(stream);
    QSCloudDefaults::setJsonableObject(stored, StreamHistoryKey);
}

QList<std::shared_ptr<StreamMovie>> MovieController::debugStreams() const
{
    return {
        std::make_shared<StreamMovie>(QUrl(QStringLiteral("rtsp://wowzaec2demo.streamlock.net/vod/mp4:BigBuckBunny_115k.mp4")),
                                      QStringLiteral("Big Buck Bunny (RTSP test stream)")),
        std::make_shared<StreamMovie>(QUrl(QStringLiteral("rtmp://wowzaec2demo.streamlock.net/vod/mp4:BigBuckBunny_115k.mp4")),
                                      QStringLiteral("Big Buck Bunny (RTMP test stream)")),
    };
}

// ---- offline copies

void MovieController::downloadMovie(const std::shared_ptr<Movie> &movie)
{
    const auto remoteMovie = std::dynamic_pointer_cast<RemoteMovie>(movie);
    if (!remoteMovie) {
        QSLogError("only helper movies can be copied: %@", movie ? movie->description() : QString());
        return;
    }
    if (NSUserDefaultsQS::boolForKey(QStringLiteral("QSForceOldMovieDownloadSystem"))) {
        if (DownloadManager::sharedDM().downloadMovie(*remoteMovie))
            updateLocalMoviesForceUpdate(true);
        return;
    }
    if (!DownloadMovie2::movieWithRemoteMovie(*remoteMovie)) {
        QSLogInfo("no copy started for %@", remoteMovie->title());
        return;
    }
    // The rescan revives the copy from its state file and starts it. Forced: an unforced scan
    // that finds as many entries as before (a folder gone meanwhile) would never list it.
    updateLocalMoviesForceUpdate(true);
}

void MovieController::segment(const QString &description, const URLError &error)
{
    for (const auto &copy : download2MovieList()) {
        // "Alien/" does not begin "Alien 2/…": the separator is part of the match.
        if (description.startsWith(copy->folderName() + QLatin1Char('/')))
            copy->segment(description, error);
    }
}

void MovieController::segmentCompleted(const QString &description, const URLError &error)
{
    segment(description, error);
}

std::shared_ptr<DownloadMovie2> MovieController::existingDownloadMovieForPath(const QString &path) const
{
    // A copy that has finished (or was deleted) is over, even when a new copy of the same title
    // has written its state file again before the list was rescanned.
    for (const auto &copy : download2MovieList())
        if (copy->downloaderSettingsPath() == path && !copy->isComplete())
            return copy;
    return nullptr;
}

void MovieController::updateAllDownloadQueues()
{
    for (const auto &copy : download2MovieList())
        copy->updateDownloadQueue(false);
}

void MovieController::restartDownloads2()
{
    for (const auto &copy : download2MovieList())
        copy->restartDownload();
}

QList<std::shared_ptr<DownloadMovie2>> MovieController::download2MovieList() const
{
    QList<std::shared_ptr<DownloadMovie2>> copies;
    for (const auto &movie : localMovies())
        if (auto copy = std::dynamic_pointer_cast<DownloadMovie2>(movie))
            copies.append(std::move(copy));
    return copies;
}

bool MovieController::download2MoviesNeedTimeToRequestDownloads()
{
    updateLocalMoviesForceUpdate(false);
    const auto copies = download2MovieList();
    return std::any_of(copies.cbegin(), copies.cend(), [](const auto &copy) { return copy->needsBackgroundProcessingTime(); });
}

void MovieController::updateBackgroundFetchStatus()
{
    BackgroundServices *services = BackgroundServices::current();
    if (!services)
        return;
    services->setMinimumBackgroundFetchInterval(download2MoviesNeedTimeToRequestDownloads()
                                                    ? services->minimumFetchInterval()
                                                    : BackgroundServices::FetchIntervalNever);
}

void MovieController::startBackgroundFetchWithCompletionHandler(FetchHandler handler)
{
    QSLogInfo("background fetch - startBackgroundFetchWithCompletionHandler");
    if (!download2MoviesNeedTimeToRequestDownloads()) {
        QSLogInfo("background fetch - nothing to download");
        updateBackgroundFetchStatus();
        if (handler)
            handler(BackgroundServices::FetchResult::NoData);
        return;
    }
    restartDownloads2();
    const QDateTime started = Clock::current().now();
    if (backgroundFetchTimer_)
        backgroundFetchTimer_->invalidate();
    QPointer<MovieController> self(this);
    backgroundFetchTimer_ = NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(
        BackgroundFetchTickSeconds,
        [self, started, handler] {
            if (!self)
                return;
            if (started.msecsTo(Clock::current().now()) > BackgroundFetchLimitMs) {
                QSLogInfo("background fetch time has expired");
            } else if (self->download2MoviesNeedTimeToRequestDownloads()) {
                QSLogDebug("background fetch still needs time");
                return;
            } else {
                QSLogInfo("background fetch no more work required");
            }
            self->stopBackgroundFetchWithCompletionHandler(handler);
        },
        true);
}

void MovieController::stopBackgroundFetchWithCompletionHandler(FetchHandler handler)
{
    if (backgroundFetchTimer_) {
        backgroundFetchTimer_->invalidate();
        backgroundFetchTimer_.reset();
    }
    updateBackgroundFetchStatus();
    if (handler)
        handler(BackgroundServices::FetchResult::NewData);
}

void MovieController::goingToBackground()
{
    BackgroundServices *services = BackgroundServices::current();
    if (!services)
        return;
    updateBackgroundFetchStatus();
    if (backgroundTask_ != BackgroundServices::InvalidTask) {
        services->endBackgroundTask(backgroundTask_);
        backgroundTask_ = BackgroundServices::InvalidTask;
    }
    if (!download2MoviesNeedTimeToRequestDownloads())
        return;
    QPointer<MovieController> self(this);
    backgroundTask_ = services->beginBackgroundTask(QStringLiteral("reelcastDownload2"), [self] {
        runOnMain([self] {
            BackgroundServices *current = BackgroundServices::current();
            if (!self || !current)
                return;
            self->updateBackgroundFetchStatus();
            current->endBackgroundTask(self->backgroundTask_);
            self->backgroundTask_ = BackgroundServices::InvalidTask;
        });
    });
}

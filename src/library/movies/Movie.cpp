/*
 * Implements the base of every movie: per-kind members that only log an error, display texts built
 * from the saved position and the length, and a synced position and watched flag kept in the cloud
 * defaults under keys derived from serverIdOrHash. A play request runs play, then the subclass's
 * playMovie, and configureAndPushMovieViewController hands the shared movie to the installed
 * MovieScreens. The player then calls playbackStarted, savePosition and playbackEnded, which time
 * the play through moviePlayStartTime. movieForPath sorts an entry of the local movie folder into
 * a movie kind: made here and adopted onto the main thread, or fetched from a download manager.
 */
#include "library/movies/Movie.h"

#include "foundation/AnalyticsReporter.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/Params.h"
#include "library/movies/LocalFileMovie.h"
#include "library/downloads/DBDownloadManager.h"
#include "library/downloads/DownloadManager.h"
#include "library/downloads/DownloadMovie.h"
#include "library/downloads/DownloadMovie2.h"
#include "library/downloads/LocalFileDropboxDownloadMovie.h"
#include "library/movies/LocalFolderMovie.h"
#include "library/controller/MovieController.h"
#include "library/movies/MovieScreens.h"
#include "library/movies/NSStringFiletype.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/PlistEqual.h"

#include <algorithm>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <cmath>

QS_DEFINE_LOGGING(Movie, 7)

Movie::Movie() = default;
Movie::~Movie() = default;

QString Movie::localized(const char *text)
{
    return QCoreApplication::translate("Movie", text);
}

QString Movie::md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// ---- the parts every kind of movie answers for itself

void Movie::deleteMovie()
{
    // The base only logs an error and, in the members that return something, gives a fixed answer;
    // a concrete movie answers these for itself.
    QSLogError("calling movie superclass - delete Movie");
}

void Movie::playMovie()
{
    QSLogError("calling movie superclass - playMovie");
}

QString Movie::title()
{
    QSLogError("calling movie superclass - title");
    return QStringLiteral("not implemented");
}

void Movie::copyToDeviceFromViewController(QObject *viewController)
{
    Q_UNUSED(viewController);
    QSLogError("calling movie superclass - copyToDeviceFromViewController");
}

QString Movie::imageString()
{
    QSLogError("calling movie superclass - imageString");
    return QStringLiteral("movie.png");
}

int Movie::status()
{
    QSLogError("calling movie superclass - status");
    return StatusNone;
}

std::shared_ptr<Params> Movie::params()
{
    QSLogError("calling movie superclass - params");
    // A null params makes qualityInfo empty and duration 0, and sends serverIdOrHash on to the
    // path or URL hash.
    return nullptr;
}

QStringList Movie::supportedActions()
{
    return {};
}

QSet<QString> Movie::tags()
{
    return {};
}

void Movie::setTags(const QSet<QString> &tags)
{
    Q_UNUSED(tags);
}

QString Movie::qualityInfo()
{
    const auto movieParams = params();
    return movieParams ? movieParams->setDescription() : QString();
}

// ---- texts

QString Movie::lengthMinutesStringFromSecs(double seconds)
{
    // Under a minute the seconds are truncated, not rounded: 59.9 s gives "59 seconds".
    if (seconds < 60)
        return qsFormat("%ld %@", qint64(seconds), localized("seconds"));
    // Adding 20 s rounds up from 40 s past a minute: 99 s gives 119 / 60, truncated to 1 minute,
    // and 100 s gives 120 / 60 = 2 minutes.
    const qint64 minutes = qint64((seconds + 20) / 60);
    return qsFormat("%ld %@", minutes, minutes == 1 ? localized("minute") : localized("minutes"));
}

QString Movie::baseDetails()
{
    const double length = duration();
    const double position = savedPosition();
    QString text;
    // The 10 s floor keeps out the 1.0 that savedPosition returns when there is no place; the
    // watched minutes are truncated, so 754 s shows 12.
    if (position > 10) {
        const qint64 watched = qint64(position / 60);
        if (length == 0)
            text = qsFormat(localized("%ld watched"), watched);
        else
            text = qsFormat(localized("%ld / %@ watched"), watched, lengthMinutesStringFromSecs(length));
    } else if (length != 0) {
        text = lengthMinutesStringFromSecs(length);
    }
    // The flag is only ever set here, never cleared, so a row stays marked once it has had text.
    if (!text.isEmpty())
        detailsAreImportant_ = true;
    return text;
}

QString Movie::details()
{
    const QString text = baseDetails();
    // Turns a non-null but empty text into null, which callers read as nothing to say.
    return text.isEmpty() ? QString() : text;
}

QString Movie::description()
{
    // Gives "<ClassName: 0xaddress> title", with the address in hex.
    return qsFormat("%@ %@", QStringLiteral("<%1: 0x%2>")
                                 .arg(QString::fromLatin1(metaObject()->className()))
                                 .arg(quintptr(this), 0, 16),
                    title());
}

// ---- URL and start time

QUrl Movie::movieURL() const
{
    return movieURL_;
}

void Movie::setMovieURL(const QUrl &url)
{
    movieURL_ = url;
}

QUrl Movie::movieURLWithWorkaroundForNoWifiLocalPlayback() const
{
    return movieURL();
}

QDateTime Movie::moviePlayStartTime() const
{
    return moviePlayStartTime_;
}

void Movie::setMoviePlayStartTime(const QDateTime &time)
{
    moviePlayStartTime_ = time;
}

// ---- the synced per-movie state

QString Movie::serverIdOrHash()
{
    if (const auto movieParams = params()) {
        const QString serverId = movieParams->serverId();
        if (!serverId.isEmpty())
            return serverId;
    }
    const QString path = pathForMovieId();
    // Only a null path, the default for movies with none, falls through; any non-null path is
    // hashed.
    if (!path.isNull())
        return md5Hex(path);
    const QUrl url = movieURL();
    if (url.isEmpty())
        return {};
    // The fully encoded form gives one text, and so one hash, for the same URL each time.
    return md5Hex(url.toString(QUrl::FullyEncoded));
}

QString Movie::savedPositionKey()
{
    const QString id = serverIdOrHash();
    // A null id gives a null key, and every reader and writer then skips the store.
    return id.isNull() ? QString() : qsFormat("QS-moviepos-%@", id);
}

QString Movie::watchedKey()
{
    const QString id = serverIdOrHash();
    return id.isNull() ? QString() : qsFormat("QS-watched-%@", id);
}

double Movie::savedPosition()
{
    // 1.0 is the "start from the top" answer of every branch that finds no usable place.
    if (NSUserDefaultsQS::boolForKey(IgnoreSavedPositionKey))
        return 1.0;
    const QString key = savedPositionKey();
    if (key.isNull())
        return 1.0;
    const double stored = QSCloudDefaults::doubleForKey(key);
    // Only a stored value that could have been saved counts; anything else starts from the top.
    if (!std::isfinite(stored) || stored <= 0)
        return 1.0;
    // Nor does a place past the end of this movie or in its last 30 s, where ending stores none: it
    // was saved for another movie of the same id (two helpers may number their jobs alike), and
    // resuming there would end the play at once.
    const double length = duration();
    // An unknown length (0) skips the test; with 3600 s, a stored 3580 leaves 20 s, under 30, so
    // 1.0.
    if (length > 0 && length - stored < 30)
        return 1.0;
    return stored;
}

void Movie::savePosition(double position, double fullLength)
{
    QSLogInfo("request to save position");
    if (!std::isfinite(position) || position < 0) {
        QSLogWarn("not saving position %@", position);
        return;
    }
    const QString key = savedPositionKey();
    if (key.isNull())
        return;
    // A stream still being made reads as long as what exists so far: the movie's own length, when
    // it knows one, is the end that counts, or stopping near the converted end would forget the place.
    const double length = std::max(fullLength, duration());
    // With 1000 s converted so far, a full length of 3600 s and a stop at 990 s, 2610 s remain, so
    // 990 is stored; judged by 1000 s alone it would store 0.
    const double stored = (length != 0 && length - position < 30) ? 0.0 : position;
    // A stored 0 is read back by savedPosition as no place, so the next play starts at 1.0.
    QSCloudDefaults::setDouble(stored, key);
}

bool Movie::hasBeenWatched()
{
    const QString watched = watchedKey();
    if (!watched.isNull() && QSCloudDefaults::boolForKey(watched))
        return true;
    const QString positionKey = savedPositionKey();
    if (positionKey.isNull())
        return false;
    const QVariant stored = QSCloudDefaults::objectForKey(positionKey);
    // Without the watched flag, only a stored number above 0.1 counts; a missing or non-numeric
    // value, or the 0 stored at the end, does not.
    return plistIsNumber(stored) && stored.toDouble() > 0.1;
}

void Movie::setWatched()
{
    const QString key = watchedKey();
    if (!key.isNull())
        QSCloudDefaults::setBool(true, key);
}

double Movie::duration()
{
    const auto movieParams = params();
    return movieParams ? double(movieParams->movieDuration()) : 0.0;
}

float Movie::percentageWatched()
{
    const double length = duration();
    if (length == 0)
        return 0;
    // The fraction uses savedPosition, so with no stored place a 3600 s movie reports 1 / 3600,
    // not 0.
    return float(savedPosition() / length);
}

// ---- playing

void Movie::play()
{
    // Clearing the start lets playbackStarted record this play's start; left set, timePlaying
    // would measure from an earlier play.
    setMoviePlayStartTime(QDateTime());
    playMovie();
}

void Movie::configureAndPushMovieViewController()
{
    QSLogInfo("reallyPlayVideo : %@", movieURL().toString(QUrl::RemovePassword));
    MovieScreens::Player player = MovieScreens::Player::Platform;
    // The VLC request is used once: it is cleared here, so the next play goes back to the platform
    // player unless alwaysPlayInVLC says otherwise.
    if (playWithVLC_ || alwaysPlayInVLC()) {
        playWithVLC_ = false;
        player = MovieScreens::Player::Vlc;
    }
    MovieScreens *screens = MovieScreens::current();
    if (!screens) {
        QSLogError("no player screens to play %@", movieURL().toString(QUrl::RemovePassword));
        return;
    }
    // The request is dropped after the VLC flag was already cleared.
    if (screens->isPlayerShown(player)) {
        QSLogInfo("is visible already - ignoring reallyPlay");
        return;
    }
    const QString parent = screens->playerParentDescription(player);
    // An existing parent is only logged; the player is shown anyway.
    if (!parent.isEmpty())
        QSLogError("odd - movieController already has parent: %@", parent);
    // The lock fails for a movie not owned by a std::shared_ptr, and the player screen needs a
    // shared reference to keep the movie alive.
    const auto self = weak_from_this().lock();
    if (!self) {
        QSLogError("movie not shared - cannot play %@", movieURL().toString(QUrl::RemovePassword));
        return;
    }
    screens->showPlayer(player, self);
}

void Movie::playbackStarted()
{
    setWatched();
    // Only the first start after play() records the time; later starts of the same play keep it.
    if (!moviePlayStartTime().isValid())
        setMoviePlayStartTime(Clock::current().now());
}

double Movie::timePlaying() const
{
    const QDateTime start = moviePlayStartTime();
    if (!start.isValid())
        return 0;
    // A start 95 500 ms ago gives 95.5 s; no recorded start gives 0.
    return double(start.msecsTo(Clock::current().now())) / 1000.0;
}

void Movie::playbackEnded()
{
    const double playing = timePlaying();
    QString bucket;
    // The analytics get only a bucket of the play time: 450 s falls in "5-15m".
    if (playing < 2)
        bucket = QStringLiteral("0-2");
    else if (playing < 30)
        bucket = QStringLiteral("2-30");
    else if (playing < 300)
        bucket = QStringLiteral("30-5m");
    else if (playing < 900)
        bucket = QStringLiteral("5-15m");
    else if (playing < 1800)
        bucket = QStringLiteral("15m-30m");
    else if (playing < 3600)
        bucket = QStringLiteral("30m-60m");
    else
        bucket = QStringLiteral("60m+");
    AnalyticsReporter::report(QStringLiteral("movieEnded"), {{QStringLiteral("playing"), bucket}});
    // The success notification needs more than 300 s; exactly 300 s posts none.
    if (playing > 300)
        NSNotificationCenterQS::postNotificationName(SuccessfulMovieNotification, this);
}

// ---- actions drawer, renaming, selection

void Movie::showAccessoryViewFromVC(QObject *viewController)
{
    Q_UNUSED(viewController);
    MovieScreens *screens = MovieScreens::current();
    const auto self = weak_from_this().lock();
    // The drawer needs both installed screens and a shared reference to this movie.
    if (!screens || !self) {
        QSLogError("cannot show the actions of %@", title());
        return;
    }
    screens->showMovieActions(self);
}

bool Movie::validateRename(const QString &newName)
{
    // "abc" passes; "ab" or an empty name shows the alert and returns false.
    if (newName.length() > 2)
        return true;
    QSBlockAlertView::alertWithTitle(localized("Doh!"), localized("Please provide a longer name"), localized("Ok"))
        ->show();
    return false;
}

void Movie::rename()
{
    MovieScreens *screens = MovieScreens::current();
    if (!screens) {
        QSLogError("no screens to rename %@", title());
        return;
    }
    const QString name = title();
    // The prompt holds only a weak reference, so it does not keep the movie alive; if the movie is
    // gone when the text comes back, nothing happens.
    const std::weak_ptr<Movie> weakSelf = weak_from_this();
    screens->askForText(localized("Rename"), name, name, localized("Cancel"), localized("Rename"),
                        [weakSelf](const QString &text) {
                            if (const auto self = weakSelf.lock())
                                self->validateRename(text);
                        });
}

void Movie::setSelected(bool selected)
{
    selected_ = selected;
    // The notification goes out on every call, even when the value did not change.
    NSNotificationCenterQS::postNotificationName(SelectionChangedNotification, this);
}

// ---- the local movie folder

std::shared_ptr<Movie> Movie::adoptOnMainThread(Movie *movie)
{
    // moveToThread is called from the thread that made the movie, which is the object's own
    // thread; afterwards its events are handled on the main thread.
    if (const QCoreApplication *app = QCoreApplication::instance(); app && movie->thread() != app->thread())
        movie->moveToThread(app->thread());
    // The rescan's queue may drop the last reference to a list it does not keep.
    return std::shared_ptr<Movie>(movie, [](Movie *doomed) {
        // A last reference dropped off the main thread posts the delete to the main thread, where
        // the object now lives.
        if (isMainThread())
            delete doomed;
        else
            runOnMain([doomed] { delete doomed; });
    });
}

std::shared_ptr<Movie> Movie::movieForPath(const QString &path)
{
    const QFileInfo entry(path);
    // An entry that no longer exists, for example one removed during the scan, gives no movie.
    if (!entry.exists())
        return nullptr;
    if (!entry.isDir()) {
        // Hidden dot files are never listed.
        if (entry.fileName().startsWith(QLatin1Char('.')))
            return nullptr;
        const QString type = NSStringFiletype::filetypeFromPath(path);
        // Only the video and unknown kinds pass: "a.mp3" (music) and "a.iso" (disk image) stop
        // here, while "a.txt" and "a.jpg" go on.
        if (type != QLatin1String("movie.png") && type != QLatin1String("unknown.png"))
            return nullptr;
        // Pictures fall under "unknown" among the file kinds, but are no movies.
        if (NSStringFiletype::photoFileTypes().contains(entry.suffix().toLower()))
            return nullptr;
        // The Dropbox information file yields whatever movie the manager has for it, which may be
        // null.
        if (entry.suffix() == LocalFileDropboxDownloadMovie::InfoExtension) {
            // On the scan's queue: the manager stays while it answers.
            std::shared_ptr<Movie> placeholder;
            DBDownloadManager::withShared([&](DBDownloadManager &manager) {
                placeholder = manager.dbDownloadMovieWithDownloadInfo(path);
            });
            return placeholder;
        }
        // An import in progress is listed through its information file.
        if (QFileInfo::exists(path + QStringLiteral(".DBDownloadExtension")))
            return nullptr;
        return adoptOnMainThread(new LocalFileMovie(path));
    }

    QSLogVerbose("building folder movie : %@", path);
    const QDir folder(path);
    // The deleted marker is checked before the copy settings, so a deleted copy is removed rather
    // than revived; the answer is null whether or not the removal worked.
    if (folder.exists(LocalFolderMovie::DeletedMarkerName)) {
        QSLogInfo("Movie marked as deleted");
        QString error;
        if (PathMovie::removeItemAtPath(path, &error, LocalFolderMovie::DeletedMarkerName))
            QSLogInfo("movie deleted");
        else
            QSLogError("movie not deleted : %@", error);
        return nullptr;
    }
    // A first-generation copy is always the manager's own object for that folder.
    if (folder.exists(DownloadMovie::SettingsFileName)) {
        QSLogInfo("movie is downloader1");
        std::shared_ptr<Movie> copy;
        DownloadManager::withShared([&](DownloadManager &manager) { copy = manager.downloadMovieForFolder(path); });
        return copy;
    }
    if (folder.exists(DownloadMovie2::SettingsFileName)) {
        QSLogInfo("movie is downloader2");
        // One object per copy: the listed one goes on; otherwise the state file revives it.
        const QString archive = folder.filePath(DownloadMovie2::SettingsFileName);
        if (MovieController *controller = MovieController::instanceIfMade()) {
            if (auto existing = controller->existingDownloadMovieForPath(archive))
                return existing;
        }
        auto copy = DownloadMovie2::downloaderFromFile(archive);
        // A copy revived from its state file is restarted; a file that cannot be read gives null.
        if (copy)
            copy->restartDownload();
        return copy;
    }
    // A folder with the playlist file is a local HLS folder.
    if (folder.exists(LocalFolderMovie::PlaylistName)) {
        QSLogInfo("movie is local folder");
        return adoptOnMainThread(new LocalFolderMovie(path));
    }
    // Any other folder is no movie.
    QSLogInfo("no movie created for folder : %@", path);
    return nullptr;
}

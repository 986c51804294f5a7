/*
 * Keeps a local copy of a remote movie by fetching its playlist and then its numbered segments,
 * one request at a time, into the copy's folder. doDownload schedules downloadNextPart, which
 * picks the next request, and the gotIndex, gotSegment and failed callbacks each lead back to
 * downloadNextPart, directly or after a retry delay, until the copy completes, pauses or gives up.
 * Progress lives in a settings archive beside the segments, rewritten at each step and read back
 * by downloaderFromFile. Scheduled steps and fetch callbacks hold only weak references, so a
 * deleted copy is never touched.
 */
#include "library/downloads/DownloadMovie.h"

#include "foundation/NSFileManagerQS.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSStringQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/controller/MovieController.h"
#include "library/downloads/CopyFolder.h"
#include "library/downloads/DownloadManager.h"
#include "library/downloads/DownloadMovie2.h"
#include "library/downloads/SimpleGDownload.h"
#include "library/movies/RemoteMovie.h"
#include "platform/Clock.h"
#include "platform/PlistCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

QS_DEFINE_LOGGING(DownloadMovie, 31)

namespace {

// Keys of the settings archive; readSettings rejects any archive whose ClassKey is not
// ArchiveClassName.
const QString ClassKey = QStringLiteral("$class");
const QString BaseAddressKey = QStringLiteral("baseAddress");
const QString RemoteIdKey = QStringLiteral("remoteId");
const QString IndexCompleteKey = QStringLiteral("indexComplete");
const QString MaxPartKey = QStringLiteral("maxPart");
const QString NextPartKey = QStringLiteral("nextPart");
const QString ErrorCountKey = QStringLiteral("errorCount");
const QString CachedDurationKey = QStringLiteral("cachedDuration");
// Once a fetched playlist contains this marker, indexComplete_ is set, and gotIndex never clears
// it again.
const QString EndTag = QStringLiteral("#EXT-X-ENDLIST");
// Segment files are named stream-NNN.ts; segmentName builds that pattern and lastPartInPlaylist
// parses it.
const QString SegmentPrefix = QStringLiteral("stream-");
const QString SegmentSuffix = QStringLiteral(".ts");

// Parts from which the row offers playing.
constexpr int ReadyParts = 6;
// Part numbers beyond this are no playlist of a helper's: they would overflow the file names' counter.
constexpr qint64 MaxPartNumber = 999999;

// A damaged or missing value cannot yield a negative or oversized part: -4 becomes 0, 5000000
// becomes 999999, and a non-number reads as 0.
int storedInt(const QVariant &value)
{
    const qint64 number = value.toLongLong();
    return int(std::clamp<qint64>(number, 0, MaxPartNumber));
}

// The scheme, host and port a URL reaches, with the scheme's default port filled in.
QString origin(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') + QString::number(port);
}

} // namespace

DownloadMovie::DownloadMovie(const QString &path)
    : LocalFolderMovie(path)
{
    setDetailsAreImportant(true);
}

// A pending step finds the copy gone through its weak reference; the scheduler may already be
// gone itself when the last copy goes at exit.
DownloadMovie::~DownloadMovie() = default;

// Copies are built through make so that a shared_ptr owns them, which shared_from_this in
// weakSelf, handleMovieComplete and deleteMovie requires.
std::shared_ptr<DownloadMovie> DownloadMovie::make(const QString &path)
{
    return std::static_pointer_cast<DownloadMovie>(adoptOnMainThread(new DownloadMovie(path)));
}

std::weak_ptr<DownloadMovie> DownloadMovie::weakSelf()
{
    return std::static_pointer_cast<DownloadMovie>(shared_from_this());
}

QString DownloadMovie::segmentName(int part)
{
    // Padded to at least three digits: part 7 gives stream-007.ts, while part 1234 gives
    // stream-1234.ts.
    return SegmentPrefix + QString::number(part).rightJustified(3, QLatin1Char('0')) + SegmentSuffix;
}

// ---- creation and state

std::shared_ptr<DownloadMovie> DownloadMovie::movieWithRemoteMovie(RemoteMovie &movie)
{
    const std::optional<CopyFolder> folder = CopyFolder::makeForRemoteMovie(movie, QString());
    // Returns null when no copy folder can be made for the remote movie.
    return folder ? folder->fill(make(folder->path)) : nullptr;
}

std::shared_ptr<DownloadMovie> DownloadMovie::downloaderFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QSLogError("unable to read download settings %@", path);
        return nullptr;
    }
    // The copy's folder is the directory holding the settings file.
    auto copy = make(QFileInfo(path).absolutePath());
    if (!copy->readSettings(file.readAll())) {
        QSLogError("unable to read download settings %@", path);
        return nullptr;
    }
    return copy;
}

bool DownloadMovie::readSettings(const QByteArray &data)
{
    bool ok = false;
    const QVariantMap root = PlistCodec::unarchive(data, &ok).toMap();
    // Fields are assigned only after these checks pass, so a rejected archive leaves the copy's
    // state untouched; absent optional keys read as empty, false or 0.
    if (!ok || root.value(ClassKey).toString() != ArchiveClassName ||
        root.value(BaseAddressKey).typeId() != QMetaType::QString)
        return false;
    baseAddress_ = root.value(BaseAddressKey).toString();
    remoteId_ = root.value(RemoteIdKey).toString();
    indexComplete_ = root.value(IndexCompleteKey).toBool();
    maxPart_ = storedInt(root.value(MaxPartKey));
    nextPart_ = storedInt(root.value(NextPartKey));
    // The error count is capped at ErrorsToGiveUp.
    errorCount_ = std::min(storedInt(root.value(ErrorCountKey)), ErrorsToGiveUp);
    const double duration = root.value(CachedDurationKey).toDouble();
    // A missing, negative or non-finite duration is stored as 0, which copyDuration treats as
    // unknown and computes again.
    cachedDuration_ = std::isfinite(duration) && duration > 0 ? duration : 0;
    return true;
}

QString DownloadMovie::settingsPath() const
{
    return path() + QLatin1Char('/') + SettingsFileName;
}

bool DownloadMovie::saveFile()
{
    const QVariantMap root{{ClassKey, ArchiveClassName},
                           {BaseAddressKey, baseAddress_},
                           {RemoteIdKey, remoteId_},
                           {IndexCompleteKey, indexComplete_},
                           {MaxPartKey, qint64(maxPart_)},
                           {NextPartKey, qint64(nextPart_)},
                           {ErrorCountKey, qint64(errorCount_)},
                           // The 32-bit float the state file has always held.
                           {CachedDurationKey, double(float(cachedDuration_))}};
    // Rewritten at every step of the copy: replaced whole, but not waited for on the disk.
    return NSFileManagerQS::replaceDataUnsynced(PlistCodec::archive(root), settingsPath());
}

void DownloadMovie::removeDownloaderFile()
{
    const QString file = settingsPath();
    // QFile::remove also fails when the file is already gone, so the error is logged in that case
    // too.
    if (QFile::remove(file))
        QSLogInfo("removed settings : %@", file);
    else
        QSLogError("unable to remove download settings file : %@", file);
}

// Scanning from the last line back returns the final valid part listed, or 0 when there is none.
// For "stream-012.ts", mid gives "012.ts" and removing ".ts" leaves 12; lines such as
// "stream-000.ts" or "stream-abc.ts" are skipped and the scan moves up.
int DownloadMovie::lastPartInPlaylist(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString trimmed = line->trimmed();
        if (!trimmed.startsWith(SegmentPrefix))
            continue;
        QString number = trimmed.mid(SegmentPrefix.size());
        number.remove(SegmentSuffix);
        bool ok = false;
        const qint64 part = number.toLongLong(&ok);
        if (ok && part > 0 && part <= MaxPartNumber)
            return int(part);
    }
    return 0;
}

// ---- the fetch cycle

void DownloadMovie::doDownload()
{
    downloadingEnabled_ = true;
    // Only one step is ever scheduled: any earlier one is dropped before the next is queued.
    if (pendingStep_)
        Scheduler::current().cancel(pendingStep_);
    const std::weak_ptr<DownloadMovie> weak = weakSelf();
    pendingStep_ = Scheduler::current().schedule(StartDelayMs, [weak] {
        if (const auto self = weak.lock()) {
            // Cleared before running, so a later cancel in handleError or doDownload does not
            // target a step that has already fired.
            self->pendingStep_ = 0;
            self->downloadNextPart();
        }
    });
}

bool DownloadMovie::currentlyDownloading() const
{
    // A paused copy whose last fetch is still in flight reports false.
    return downloadingEnabled_ && lastDownload_ && lastDownload_->isFetching();
}

bool DownloadMovie::movieIsWaitingForServer() const
{
    // True while the last playlist arrived less than WaitForServerMs ago; false before any
    // playlist has arrived.
    return lastIndexUpdate_.isValid() && lastIndexUpdate_.msecsTo(Clock::current().now()) < WaitForServerMs;
}

void DownloadMovie::downloadNextPart()
{
    QSLogVerbose("downloadNextPart");
    // The state is written only while enabled, so a paused copy leaves its file alone.
    if (downloadingEnabled_)
        saveFile();
    // The fetch in flight will call back here when it ends.
    if (lastDownload_ && lastDownload_->isFetching())
        return;
    if (downloadFinished_) {
        QSLogInfo("trying to download - but movie is complete");
        return;
    }
    if (!QFileInfo::exists(path() + QLatin1Char('/') + PlaylistName)) {
        getDataFromSubpath(PlaylistName, FileKind::Index);
        return;
    }
    // A nextPart_ of 0 means no segment was ever requested; once the playlist has named a part,
    // counting starts at 1.
    if (nextPart_ == 0) {
        if (maxPart_ == 0) {
            getDataFromSubpath(PlaylistName, FileKind::Index);
            return;
        }
        nextPart_ = 1;
    }
    // Parts remain, so fetch the next one. Otherwise a finished playlist means the copy is
    // complete; a recently fetched playlist means the server has nothing new yet, so the copy
    // pauses and control returns to the manager; and failing both, the playlist is fetched again
    // to learn of new parts.
    if (maxPart_ >= nextPart_) {
        getDataFromSubpath(segmentName(nextPart_), FileKind::Segment);
    } else if (indexComplete_) {
        handleMovieComplete();
    } else if (movieIsWaitingForServer()) {
        QSLogInfo("pausing download to wait for server");
        downloadingEnabled_ = false;
        DownloadManager::sharedDM().restartDownloads();
    } else {
        getDataFromSubpath(PlaylistName, FileKind::Index);
    }
}

QString DownloadMovie::passwordForAddress(const QUrl &address) const
{
    auto &factory = CentralAccessFactory::sharedFactory();
    std::shared_ptr<Remote> remote = factory.currentRemote();
    // The current helper is used only when its identifier matches; otherwise the saved list is
    // searched, and the last match wins.
    if (!remote || remote->remoteId() != remoteId_) {
        remote = nullptr;
        for (const auto &saved : factory.savedRemoteList()) {
            if (saved->remoteId() == remoteId_)
                remote = saved;
        }
    }
    if (!remote)
        return {};
    // The state file's address is not trusted with the password: only the helper's own origin is.
    if (origin(QUrl(remote->host())) != origin(address)) {
        QSLogWarn("copy address is not its helper's - sending no credentials");
        return {};
    }
    return factory.passwordForKey(remoteId_);
}

void DownloadMovie::getDataFromSubpath(const QString &file, FileKind kind)
{
    // A disabled copy makes no request, which is what stops the cycle after pauseDownload or
    // giving up.
    if (!downloadingEnabled_)
        return;
    if (lastDownload_ && lastDownload_->isFetching()) {
        QSLogWarn("trying to start a movie part download when one is currently running");
        return;
    }
    const QString address = NSStringQS::urlStringByAppendingPathComponent(baseAddress_, file);
    QSLogInfo("Requesting %@", address);
    std::unique_ptr<SimpleGDownload> fetcher = SimpleGDownload::httpFetcherWithAddress(address);
    if (!fetcher) {
        QSLogError("failed to create download");
        return;
    }
    fetcher->setTimeout(RequestTimeoutSeconds);
    fetcher->setMaxRetries(1);
    // The password is empty when no matching helper is found or the address lies outside the
    // helper's origin.
    fetcher->setUser(QStringLiteral("user"), passwordForAddress(fetcher->url()));
    const QString temp = path() + QLatin1Char('/') + TempSegmentName;
    // Only segments go to a file; playlist bodies arrive in memory. The old temporary file is
    // removed first so that a partial body from an earlier failed fetch is not carried over.
    if (kind == FileKind::Segment) {
        QFile::remove(temp);
        fetcher->setDownloadPath(temp);
    }
    // Each callback carries its own kind and file name, so the result reaches the right handler
    // for that request; a deleted copy ignores it.
    const std::weak_ptr<DownloadMovie> weak = weakSelf();
    lastDownload_ = std::move(fetcher);
    lastDownload_->beginFetchWithDelegate(
        [weak, kind, file](SimpleGDownload *, const QByteArray &data) {
            if (const auto self = weak.lock()) {
                if (kind == FileKind::Index)
                    self->gotIndex(data);
                else
                    self->gotSegment(file);
            }
        },
        [weak, kind](SimpleGDownload *, const QString &error) {
            if (const auto self = weak.lock())
                self->failed(kind, error);
        });
}

void DownloadMovie::gotIndex(const QByteArray &data)
{
    errorCount_ = 0;
    releaseFetcher();
    // This time stamp drives movieIsWaitingForServer.
    lastIndexUpdate_ = Clock::current().now();
    const QString text = QString::fromUtf8(data);
    if (text.contains(EndTag))
        indexComplete_ = true;
    // A playlist that names no segment keeps the earlier maxPart_.
    if (const int last = lastPartInPlaylist(text); last != 0)
        maxPart_ = last;
    // A playlist that cannot be stored is only logged; the cycle continues with the counts just
    // parsed.
    if (!NSFileManagerQS::saveData(data, path() + QLatin1Char('/') + PlaylistName, true))
        QSLogError("unable to store the playlist of %@", path());
    downloadNextPart();
    postProgressChange();
}

void DownloadMovie::gotSegment(const QString &name)
{
    releaseFetcher();
    const QString destination = path() + QLatin1Char('/') + name;
    // QFile::rename does not overwrite an existing file, so any earlier copy of the segment is
    // removed first.
    QFile::remove(destination);
    if (!QFile::rename(path() + QLatin1Char('/') + TempSegmentName, destination)) {
        // Counting it as fetched would leave a hole in the copy for good.
        QSLogError("failed to move segment : %@", destination);
        handleError();
        postProgressChange();
        return;
    }
    // nextPart_ advances only once the segment sits under its final name.
    errorCount_ = 0;
    resetCachedSize();
    ++nextPart_;
    downloadNextPart();
    postProgressChange();
}

void DownloadMovie::failed(FileKind kind, const QString &error)
{
    if (kind == FileKind::Index)
        QSLogError("couldn't get index: %@", error);
    else
        QSLogError("couldn't get segment: %@", error);
    releaseFetcher();
    handleError();
    postProgressChange();
}

void DownloadMovie::handleError()
{
    ++errorCount_;
    // Some callers have already released the fetcher; this covers those that have not.
    if (lastDownload_)
        releaseFetcher();
    // Past the error limit the copy stops, stores its error count and hands control back to the
    // manager; otherwise it retries after RetryDelayMs.
    if (stoppedWithErrors()) {
        downloadingEnabled_ = false;
        QSLogError("giving up downloading : %@", baseAddress_);
        saveFile();
        DownloadManager::sharedDM().restartDownloads();
        return;
    }
    QSLogInfo("waiting 5 seconds before trying again");
    if (pendingStep_)
        Scheduler::current().cancel(pendingStep_);
    const std::weak_ptr<DownloadMovie> weak = weakSelf();
    pendingStep_ = Scheduler::current().schedule(RetryDelayMs, [weak] {
        if (const auto self = weak.lock()) {
            self->pendingStep_ = 0;
            QSLogInfo("trying now");
            self->downloadNextPart();
        } else {
            // When the copy is gone, the manager is restarted so the download queue does not
            // stall.
            QSLogInfo("download movie deleted, so restarting main download logic");
            DownloadManager::sharedDM().restartDownloads();
        }
    });
}

void DownloadMovie::handleMovieComplete()
{
    // downloadFinished_ makes every later downloadNextPart return at once.
    downloadFinished_ = true;
    removeDownloaderFile();
    resetCachedSize();
    // The manager may hold the last reference.
    const auto keep = std::static_pointer_cast<DownloadMovie>(shared_from_this());
    DownloadManager::sharedDM().removeDownload(keep);
    MovieController::sharedInstance().updateLocalMoviesForceUpdate(true);
}

void DownloadMovie::releaseFetcher()
{
    // The fetcher may still be unwinding from the call that reports its result.
    if (SimpleGDownload *fetcher = lastDownload_.release())
        fetcher->deleteLater();
}

void DownloadMovie::postProgressChange()
{
    NSNotificationCenterQS::postNotificationName(InfoChangedNotification, this);
}

void DownloadMovie::pauseDownload()
{
    // A fetch in flight still finishes and is handled, but getDataFromSubpath starts no new one
    // and saveFile no longer runs.
    downloadingEnabled_ = false;
}

void DownloadMovie::restartDownload()
{
    doDownload();
}

// ---- the movie

int DownloadMovie::status()
{
    // The status becomes in progress once at least one segment is stored, because nextPart_ then
    // exceeds 1.
    return nextPart_ > 1 ? StatusInProgress : StatusInitialising;
}

QString DownloadMovie::details()
{
    // Fetched time is the part count times SegmentSeconds.
    const QString fetched = NSStringQS::timeStringFromSecs(qint64(downloadedParts()) * SegmentSeconds);
    // Checked in order: active download, waiting for the server, given up after errors, and
    // queued.
    if (downloadingEnabled_)
        return downloadedParts() < ReadyParts ? localized("Downloading") : localized("Ready to play. Tap to begin.");
    if (movieIsWaitingForServer())
        return qsFormat("%@ - %@", localized("Waiting for conversion"), fetched);
    if (stoppedWithErrors())
        return qsFormat("%@ - ", fetched) + localized("Error downloading, tap to re-try");
    return localized("Queued") + qsFormat(" - %@", fetched);
}

QString DownloadMovie::imageString()
{
    return QStringLiteral("download.png");
}

double DownloadMovie::copyDuration()
{
    if (cachedDuration_ != 0)
        return cachedDuration_;
    const double length = MovieController::sharedInstance().durationFromOtherMoviesForMovie(shared_from_this());
    // A duration of 0 is not cached, so the controller is asked again on the next call.
    if (length != 0) {
        QSLogInfo("new duration %f for %@", length, title());
        cachedDuration_ = length;
    }
    return length;
}

QString DownloadMovie::progressMessage()
{
    if (downloadedParts() == 0)
        return {};
    return qsFormat("%@ - %@", localized("Downloaded"),
                    NSStringQS::timeStringFromSecs(qint64(downloadedParts()) * SegmentSeconds));
}

bool DownloadMovie::showsProgress()
{
    return !progressMessage().isEmpty();
}

float DownloadMovie::progress()
{
    const double length = copyDuration();
    // -1 signals an unknown length; otherwise the ratio is clamped to the range 0 to 1.
    if (!(length > 0) || !std::isfinite(length))
        return -1.0f;
    return std::clamp(float(double(downloadedParts()) * SegmentSeconds / length), 0.0f, 1.0f);
}

QStringList DownloadMovie::supportedActions()
{
    return {ActionPlay, ActionPlayInVLC, currentlyDownloading() ? ActionPauseDownload : ActionRestartDownload,
            ActionEditTags, ActionDelete, ActionSettings, ActionInfo};
}

QString DownloadMovie::description()
{
    return qsFormat("DownloadMovie - %@ %ld/%ld", path(), qint64(nextPart_), qint64(maxPart_));
}

void DownloadMovie::playMovie()
{
    QSLogVerbose("folder contents: %@", QDir(path()).entryList(QDir::Files).join(QLatin1Char(' ')));
    // A copy that stopped on errors is not played: a tap clears the count and asks the manager to
    // resume it.
    if (stoppedWithErrors()) {
        errorCount_ = 0;
        saveFile();
        DownloadManager::sharedDM().restartDownloads();
        return;
    }
    LocalFolderMovie::playMovie();
}

void DownloadMovie::deleteMovie()
{
    QSLogInfo("delete download movie: %@", details());
    // Disabled first so that nothing set off by the cancelled fetch can start another request.
    downloadingEnabled_ = false;
    if (lastDownload_) {
        lastDownload_->cancel();
        lastDownload_.reset();
    }
    removeDownloaderFile();
    LocalFolderMovie::deleteMovie();
    // Keeps this copy alive while the manager drops what may be its last reference.
    const auto keep = std::static_pointer_cast<DownloadMovie>(shared_from_this());
    DownloadManager::sharedDM().removeDownload(keep);
}

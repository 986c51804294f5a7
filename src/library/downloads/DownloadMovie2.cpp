#include "library/downloads/DownloadMovie2.h"

#include "foundation/NSFileManagerQS.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSStringQS.h"
#include "foundation/NSTimerQSBlockTimer.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSWeakTimer.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Params.h"
#include "helperlink/Remote.h"
#include "library/downloads/CopyFolder.h"
#include "library/downloads/DownloadManager2.h"
#include "library/controller/MovieController.h"
#include "library/movies/RemoteMovie.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/PlistCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <utility>

QS_DEFINE_LOGGING(DownloadMovie2, 7)

namespace {

const QString BaseAddressKey = QStringLiteral("baseAddress");
const QString RemoteIdKey = QStringLiteral("remoteId");
const QString CachedDurationKey = QStringLiteral("cachedDuration");
const QString ClassKey = QStringLiteral("$class");

// The most UTF-8 bytes of a folder name we make: room for a suffix under the usual 255.
constexpr qsizetype MaxFolderNameBytes = 200;
// Parts from which the row offers playing, and from which a tap plays.
constexpr int ReadyParts = 6;
constexpr int PlayableParts = 5;

} // namespace

DownloadMovie2::DownloadMovie2(const QString &path)
    : LocalFolderMovie(path)
{
    setDetailsAreImportant(true);
    readSegmentLength();
}

DownloadMovie2::~DownloadMovie2()
{
    if (watchdogTimer_)
        watchdogTimer_->invalidate();
    checkForServerProgressTimer_.reset();
    checkAfterErrorTimer_.reset();
    NSNotificationCenterQS::removeObserver(this);
}

std::shared_ptr<DownloadMovie2> DownloadMovie2::make(const QString &path)
{
    // A copy revived by the library's scan is made on its queue: its timers and observers run on
    // the main thread.
    const auto shared = std::static_pointer_cast<DownloadMovie2>(adoptOnMainThread(new DownloadMovie2(path)));
    shared->start();
    return shared;
}

std::weak_ptr<DownloadMovie2> DownloadMovie2::weakSelf()
{
    return std::static_pointer_cast<DownloadMovie2>(shared_from_this());
}

void DownloadMovie2::start()
{
    const std::weak_ptr<DownloadMovie2> weak = weakSelf();
    NSNotificationCenterQS::addObserverOwnedBy(this, PlaybackStartingNotification, [weak](const Notification &note) {
        const auto self = weak.lock();
        // Only a helper stream competes for the network; local playback leaves copies running.
        if (self && qobject_cast<RemoteMovie *>(note.object.data())) {
            QSLogInfo("Downloader pausing for movie watching");
            self->autoTriggeredPauseDownload();
        }
    });
    NSNotificationCenterQS::addObserverOwnedBy(this, RestartAutopausedNotification, [weak](const Notification &) {
        if (const auto self = weak.lock())
            self->autoTriggeredResumeDownload();
    });
    watchdogTimer_ = NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(
        1.0,
        [weak] {
            if (const auto self = weak.lock())
                self->updateDownloadQueue(false);
        },
        true);
}

void DownloadMovie2::readSegmentLength()
{
    const auto stored = Params::paramsWithFile(path() + QLatin1Char('/') + ParamsName);
    bool ok = false;
    const int seconds = stored ? stored->seglenString().toInt(&ok) : 0;
    segmentSeconds_.store(ok && seconds > 0 && seconds <= 3600 ? seconds : 10);
}

// ---- names

QString DownloadMovie2::folderNameForTitle(const QString &title)
{
    QString name;
    name.reserve(title.size());
    for (const QChar c : title) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.isNull() || c.category() == QChar::Other_Control)
            name.append(QLatin1Char('-'));
        else
            name.append(c);
    }
    name = name.trimmed();
    // A leading dot would hide the folder (and "." and ".." name no folder of their own); blanks
    // between dots (". .x") must not leave one in front once trimmed.
    while (name.startsWith(QLatin1Char('.'))) {
        name.remove(0, 1);
        name = name.trimmed();
    }
    while (name.toUtf8().size() > MaxFolderNameBytes)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Movie") : name;
}

DownloadMovie2::WriteFailure DownloadMovie2::writeFailureOf(const URLError &error)
{
    switch (error.fileSystemError) {
    case ENOSPC:
    case EDQUOT:
        return NoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
        return FolderRefusesFiles;
    default:
        return Writable;
    }
}

bool DownloadMovie2::isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('?') || c == QLatin1Char('#') ||
               c == QLatin1Char('%') || c.isNull() || c.category() == QChar::Other_Control;
    });
}

QString DownloadMovie2::folderName() const
{
    return QFileInfo(path()).fileName();
}

// ---- creation

std::shared_ptr<DownloadMovie2> DownloadMovie2::movieWithRemoteMovie(RemoteMovie &movie)
{
    const std::optional<CopyFolder> folder = CopyFolder::makeForRemoteMovie(movie, SettingsFileName);
    return folder ? folder->fill(make(folder->path)) : nullptr;
}

std::shared_ptr<DownloadMovie2> DownloadMovie2::downloaderFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QSLogError("unable to read download settings %@", path);
        return nullptr;
    }
    bool ok = false;
    const QVariantMap root = PlistCodec::unarchive(file.readAll(), &ok).toMap();
    if (!ok || root.value(ClassKey).toString() != ArchiveClassName ||
        root.value(BaseAddressKey).typeId() != QMetaType::QString) {
        QSLogError("unable to read download settings %@", path);
        return nullptr;
    }
    auto copy = make(QFileInfo(path).absolutePath());
    copy->setBaseAddress(root.value(BaseAddressKey).toString());
    copy->setRemoteId(root.value(RemoteIdKey).toString());
    const double duration = root.value(CachedDurationKey).toDouble();
    copy->setCachedDuration(std::isfinite(duration) && duration > 0 ? duration : 0);
    return copy;
}

QString DownloadMovie2::downloaderSettingsPath() const
{
    return path() + QLatin1Char('/') + SettingsFileName;
}

bool DownloadMovie2::saveFile()
{
    const Fields fields = fields_.get();
    const QVariantMap root{{ClassKey, ArchiveClassName},
                           {BaseAddressKey, fields.baseAddress},
                           {RemoteIdKey, fields.remoteId},
                           // Stored as the 32-bit float the state file has always held.
                           {CachedDurationKey, double(float(cachedDuration()))}};
    return NSFileManagerQS::saveData(PlistCodec::archive(root), downloaderSettingsPath());
}

void DownloadMovie2::removeDownloaderFile()
{
    const QString file = downloaderSettingsPath();
    if (QFile::remove(file))
        QSLogInfo("removed settings : %@", file);
    else
        QSLogError("unable to remove download settings file : %@", file);
}

// ---- fields

QString DownloadMovie2::baseAddress() const
{
    return fields_.get(&Fields::baseAddress);
}

void DownloadMovie2::setBaseAddress(const QString &address)
{
    fields_.set(&Fields::baseAddress, address);
}

QString DownloadMovie2::remoteId() const
{
    return fields_.get(&Fields::remoteId);
}

void DownloadMovie2::setRemoteId(const QString &id)
{
    fields_.set(&Fields::remoteId, id);
}

QString DownloadMovie2::forceUpdateSegmentPath() const
{
    return fields_.get(&Fields::forceUpdateSegmentPath);
}

QDateTime DownloadMovie2::firstError() const
{
    return fields_.get(&Fields::firstError);
}

QDateTime DownloadMovie2::lastIndexDownload() const
{
    return fields_.get(&Fields::lastIndexDownload);
}

int DownloadMovie2::writeFailure() const
{
    return fields_.get(&Fields::writeFailure);
}

void DownloadMovie2::setDownloadStatus(int status)
{
    if (downloadStatus_.exchange(status) != status)
        notifyProgressChange();
}

void DownloadMovie2::setPauseStatus(int status)
{
    if (pauseStatus_.exchange(status) != status)
        notifyProgressChange();
}

void DownloadMovie2::notifyProgressChange()
{
    NSNotificationCenterQS::postNotificationName(InfoChangedNotification, this);
}

// ---- the queue

void DownloadMovie2::updateDownloadQueue(bool force)
{
    const std::weak_ptr<DownloadMovie2> weak = weakSelf();
    QThreadPool::globalInstance()->start([weak, force] {
        if (const auto self = weak.lock())
            self->runQueueUpdate(force);
    });
}

std::optional<QStringList> DownloadMovie2::parsePlaylistForRequiredParts()
{
    const QDir folder(path());
    const QString playlistPath = folder.filePath(PlaylistName);
    QStringList required;
    int present = 0;
    bool refused = false;
    if (!QFileInfo::exists(playlistPath)) {
        playlistIsComplete_.store(false);
    } else {
        QFile file(playlistPath);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(bytes);
        if (file.error() != QFile::NoError || decoder.hasError()) {
            QSLogError("unable to load playlist: %@", playlistPath);
            setupPostErrorRetry();
            return std::nullopt;
        }
        bool complete = text.contains(EndTag);
        int segments = 0;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (!line.startsWith(SegmentPrefix))
                continue;
            const QString name = line.trimmed();
            // The name becomes a file of this folder and part of an address: nothing but a plain name.
            if (!isPlainFileName(name)) {
                QSLogError("playlist names a file that is not a plain file name: %@", name);
                refused = true;
                continue;
            }
            ++segments;
            if (QFileInfo(folder.filePath(name)).isFile())
                ++present;
            else
                required.append(name);
        }
        // A playlist that lists no segment, or one we refuse, makes no finished copy.
        if (segments == 0 || refused)
            complete = false;
        playlistIsComplete_.store(complete);
    }
    playlistHasRefusedNames_.store(refused);
    if (!playlistIsComplete_.load())
        required.append(PlaylistName);
    downloadedPartsEstimate_.store(present);
    return required;
}

void DownloadMovie2::runQueueUpdate(bool force)
{
    // An update that finds another one running does not wait: it is left to that one, which runs
    // once more as it ends. So a playlist that arrives during an update is read at once, not at
    // some later tick of the 1 s timer. Forced wins when both kinds were left.
    const int wanted = force ? ForcedUpdate : PlainUpdate;
    int left = leftUpdate_.load();
    while (left < wanted && !leftUpdate_.compare_exchange_weak(left, wanted)) {
    }
    for (;;) {
        bool idle = false;
        if (!updating_.compare_exchange_strong(idle, true)) {
            QSLogDebug("update queue – locked");
            return;
        }
        const int next = leftUpdate_.exchange(NoUpdate);
        if (next != NoUpdate && !completed_.load())
            runOneQueueUpdate(next == ForcedUpdate);
        updating_.store(false);
        // One left while this ran is ours to run, unless a newer update has taken over.
        if (leftUpdate_.load() == NoUpdate)
            return;
    }
}

void DownloadMovie2::runOneQueueUpdate(bool force)
{
    const std::optional<QStringList> parsed = parsePlaylistForRequiredParts();
    if (!parsed)
        return;
    const QStringList &list = *parsed;
    notifyProgressChange();
    if (playlistHasRefusedNames_.load())
        setDownloadStatus(DownloadError);

    const bool onlyPlaylist = list.size() == 1 && list.first() == PlaylistName;
    const bool tooSoon = playlistFetchedRecently();
    if (onlyPlaylist && tooSoon) {
        const std::weak_ptr<DownloadMovie2> weak = weakSelf();
        runOnMain([weak] {
            const auto self = weak.lock();
            if (!self || self->checkForServerProgressTimer_)
                return;
            QSLogInfo("pausing downloads to wait for server progress");
            self->checkForServerProgressTimer_ = QSWeakTimer::scheduledTimerWithTimeInterval(
                RetrySeconds, self.get(), [weak](QSWeakTimer &) {
                    if (const auto copy = weak.lock())
                        copy->checkForServerProgress();
                },
                QVariant(), false);
        });
        setDownloadStatus(WaitingForConversion);
        QSLogDebug("too soon to download m3u8 again");
        return;
    }
    if (!onlyPlaylist && downloadStatus() == WaitingForConversion)
        setDownloadStatus(Downloading);

    // While files cannot be written, only the 10 s retry asks again: a second's update would fetch
    // a whole segment only to throw it away.
    if (!force && (downloadStatus() == DownloadError || pauseStatus() != Running || writeFailure() != Writable)) {
        QSLogDebug("status doesn't allow download");
        return;
    }
    if (list.isEmpty()) {
        handleMovieComplete();
        return;
    }
    // Every playlist fetch runs an update: asking for the playlist at once again would fetch it
    // over and over while a segment is still on its way. The 1 s updates ask for it once its
    // 3 s have passed.
    QStringList requests = list;
    if (tooSoon)
        requests.removeAll(PlaylistName);
    // While its files cannot be written, the copy asks for one: asking for every missing file would
    // fetch each only to throw it away. Its arrival (as the last file asked for) updates the queue,
    // which then asks for the rest.
    const bool probing = writeFailure() != Writable && requests.size() > 1;
    if (probing) {
        QSLogInfo("files cannot be written - asking for one to try");
        requests = requests.mid(0, 1);
    }
    for (qsizetype i = 0; i < requests.size(); ++i) {
        if (pauseStatus() != Running) {
            QSLogInfo("Downloader paused - stopping task update");
            break;
        }
        downloadSegment(requests.at(i), i == requests.size() - 1);
    }
    if (playlistIsComplete() && !probing)
        haveRequestedAll_.store(true);
}

bool DownloadMovie2::playlistFetchedRecently() const
{
    const QDateTime lastFetch = lastIndexDownload();
    return lastFetch.isValid() && lastFetch.msecsTo(Clock::current().now()) < PlaylistRefetchMs;
}

bool DownloadMovie2::stillWants(const QString &file) const
{
    if (completed_.load())
        return false;
    if (file == PlaylistName)
        return !playlistFetchedRecently();
    return !QFileInfo(path() + QLatin1Char('/') + file).isFile();
}

void DownloadMovie2::downloadSegment(const QString &file, bool forceUpdateOnCompletion)
{
    const QString destination = folderName() + QLatin1Char('/') + file;
    const QString base = fields_.with([&](Fields &fields) {
        if (forceUpdateOnCompletion)
            fields.forceUpdateSegmentPath = destination;
        return fields.baseAddress;
    });
    const QString source =
        NSStringQS::urlStringByAppendingPathComponent(base, NSStringQS::fullyEscapedStringForUrl(file));
    if (source.isEmpty()) {
        QSLogError("no address to fetch %@ from", file);
        return;
    }
    // On the copy's queue: the manager stays while it takes the request. The request may be taken
    // up after the file arrived for an earlier one: it then asks for nothing.
    const std::weak_ptr<DownloadMovie2> weak = weakSelf();
    DownloadManager2::withShared([&source, &destination, &weak, &file](DownloadManager2 &manager) {
        manager.downloadFrom(source, destination, [weak, file] {
            const auto self = weak.lock();
            return self && self->stillWants(file);
        });
    });
}

void DownloadMovie2::checkForServerProgress()
{
    checkForServerProgressTimer_.reset();
    updateDownloadQueue(true);
}

void DownloadMovie2::retryAfterError()
{
    checkAfterErrorTimer_.reset();
    updateDownloadQueue(true);
}

// ---- completions

void DownloadMovie2::segment(const QString &path, const URLError &error)
{
    const QString file = path.section(QLatin1Char('/'), -1);
    if (error.isError()) {
        const WriteFailure failure = writeFailureOf(error);
        if (failure != Writable)
            noteWrite(file, failure);
        downloadCompletedWithSuccess(false, failure != Writable);
        return;
    }
    noteWrite(file, Writable);
    downloadCompletedWithSuccess(true);
    const QDateTime now = Clock::current().now();
    const bool playlistArrived = fields_.with([&](Fields &fields) {
        if (file != PlaylistName && path != fields.forceUpdateSegmentPath)
            return false;
        fields.lastIndexDownload = now;
        return true;
    });
    if (playlistArrived) {
        QSLogDebug("download got stream - recalculate required parts");
        updateDownloadQueue(false);
        return;
    }
    if (!file.startsWith(SegmentPrefix))
        return;
    QString number = file.mid(SegmentPrefix.size());
    if (number.endsWith(QLatin1String(".ts")))
        number.chop(3);
    const int n = number.toInt();
    const int estimate = downloadedPartsEstimate();
    if (n != 0 && estimate < n && n < estimate + 10) {
        downloadedPartsEstimate_.store(n);
        notifyProgressChange();
    }
}

void DownloadMovie2::downloadCompletedWithSuccess(bool success, bool unwritable)
{
    if (success) {
        int error = DownloadError;
        if (downloadStatus_.compare_exchange_strong(error, Downloading))
            notifyProgressChange();
        fields_.set(&Fields::firstError, QDateTime());
    } else if (unwritable) {
        // No fault of the helper's: the copy tries again every 10 s for as long as it takes, and
        // goes on by itself once its files fit again.
        setupPostErrorRetry();
    } else {
        const QDateTime now = Clock::current().now();
        const QDateTime first = fields_.with([&now](Fields &fields) {
            if (!fields.firstError.isValid())
                fields.firstError = now;
            return fields.firstError;
        });
        if (first.msecsTo(now) > ErrorSpanMs)
            setDownloadStatus(DownloadError);
        else
            setupPostErrorRetry();
    }
    updateProgressMessage();
}

// The row says why the copy stands still from the first file refused until a file is written
// again; a segment refused is over only once a segment is written.
void DownloadMovie2::noteWrite(const QString &file, WriteFailure failure)
{
    const bool isSegment = file != PlaylistName;
    const std::pair<int, int> change = fields_.with([&](Fields &fields) {
        const int before = fields.writeFailure;
        if (failure != Writable) {
            fields.writeFailure = failure;
            fields.segmentUnwritten = fields.segmentUnwritten || isSegment;
        } else if (isSegment || !fields.segmentUnwritten) {
            fields.writeFailure = Writable;
            fields.segmentUnwritten = false;
        }
        return std::pair(before, fields.writeFailure);
    });
    if (change.first == change.second)
        return;
    if (change.second == NoSpace)
        QSLogError("no space left for the copy's files: %@", path());
    else if (change.second == FolderRefusesFiles)
        QSLogError("the copy's folder refuses its files: %@", path());
    else
        QSLogInfo("the copy's files are written again: %@", path());
    notifyProgressChange();
}

void DownloadMovie2::setupPostErrorRetry()
{
    const std::weak_ptr<DownloadMovie2> weak = weakSelf();
    runOnMain([weak] {
        const auto self = weak.lock();
        if (!self || self->checkAfterErrorTimer_)
            return;
        QSLogInfo("error noted - try again in 10 seconds");
        self->checkAfterErrorTimer_ = QSWeakTimer::scheduledTimerWithTimeInterval(
            RetrySeconds, self.get(), [weak](QSWeakTimer &) {
                if (const auto copy = weak.lock())
                    copy->retryAfterError();
            },
            QVariant(), false);
    });
}

void DownloadMovie2::handleMovieComplete()
{
    if (completed_.exchange(true))
        return;
    QSLogInfo("copy complete: %@", path());
    cancelOutstandingTasks();
    removeDownloaderFile();
    const std::weak_ptr<DownloadMovie2> weak = weakSelf();
    runOnMain([weak] {
        if (const auto self = weak.lock()) {
            // A size counted while parts were still arriving is not the finished copy's size.
            self->resetCachedSize();
            if (self->watchdogTimer_)
                self->watchdogTimer_->invalidate();
        }
        MovieController::sharedInstance().updateLocalMoviesForceUpdate(true);
    });
}

// ---- pausing

void DownloadMovie2::pauseDownload()
{
    autoTriggeredPauseDownload();
    setPauseStatus(UserPaused);
}

void DownloadMovie2::restartDownload()
{
    setDownloadStatus(Downloading);
    setPauseStatus(Running);
    fields_.with([](Fields &fields) {
        fields.lastIndexDownload = QDateTime();
        fields.firstError = QDateTime();
    });
    updateDownloadQueue(true);
}

void DownloadMovie2::autoTriggeredPauseDownload()
{
    setPauseStatus(AutoPaused);
    cancelOutstandingTasks();
}

void DownloadMovie2::autoTriggeredResumeDownload()
{
    if (pauseStatus() != AutoPaused)
        return;
    // The tasks cancelled by the pause failed long ago: they must not count against the copy.
    fields_.set(&Fields::firstError, QDateTime());
    setPauseStatus(Running);
    updateDownloadQueue(true);
}

void DownloadMovie2::cancelOutstandingTasks()
{
    const QString folder = folderName();
    DownloadManager2::withShared([&folder](DownloadManager2 &manager) { manager.cancelTasksCopyingTo(folder); });
}

bool DownloadMovie2::needsBackgroundProcessingTime() const
{
    return downloadStatus() == Downloading && !haveRequestedAllSegmentsInMovie();
}

// ---- progress and texts

double DownloadMovie2::copyDuration()
{
    if (const double cached = cachedDuration(); cached != 0)
        return cached;
    // The parameters and the other movies belong to the main thread; elsewhere the cached length serves.
    if (!isMainThread())
        return 0;
    double length = Movie::duration();
    if (length == 0)
        length = MovieController::sharedInstance().durationFromOtherMoviesForMovie(shared_from_this());
    if (length != 0)
        setCachedDuration(length);
    return length;
}

void DownloadMovie2::updateProgressMessage()
{
    const int parts = downloadedPartsEstimate();
    const qint64 seconds = qint64(parts) * segmentSeconds();
    const QString message =
        parts == 0 ? localized("Preparing")
                   : qsFormat("%@ - %@", localized("Downloaded"), NSStringQS::timeStringFromSecs(seconds));
    const double length = copyDuration();
    const float fraction = length == 0 ? -1.0f : std::clamp(float(double(seconds) / length), 0.0f, 1.0f);
    // The text and the fraction change together: a row never shows one without the other.
    fields_.with([&](Fields &fields) {
        fields.progressMessage = message;
        fields.progress = fraction;
    });
}

bool DownloadMovie2::showsProgress()
{
    updateProgressMessage();
    return !progressMessage().isEmpty();
}

QString DownloadMovie2::progressMessage()
{
    return fields_.get(&Fields::progressMessage);
}

float DownloadMovie2::progress()
{
    return fields_.get(&Fields::progress);
}

int DownloadMovie2::status()
{
    if (pauseStatus() != Running)
        return StatusNone;
    return downloadStatus() == DownloadError ? StatusFailed : StatusInProgress;
}

QString DownloadMovie2::details()
{
    if (pauseStatus() != Running)
        return localized("Paused");
    const int parts = downloadedPartsEstimate();
    const QString fetched = NSStringQS::timeStringFromSecs(qint64(parts) * segmentSeconds());
    // Files that cannot be written stop the copy, whatever it has fetched; the error row's tap to
    // re-try still stands above them.
    if (downloadStatus() != DownloadError) {
        switch (writeFailure()) {
        case NoSpace:
            return localized("Not enough space on this computer");
        case FolderRefusesFiles:
            return localized("The copy cannot be written to its folder");
        default:
            break;
        }
    }
    switch (downloadStatus()) {
    case Downloading:
        return parts < ReadyParts ? localized("Downloading") : localized("Ready to play. Tap to begin.");
    case WaitingForConversion:
        return qsFormat("%@ - %@", localized("Waiting for conversion"), fetched);
    default:
        return qsFormat("%@ - ", fetched) + localized("Error downloading, tap to re-try");
    }
}

QString DownloadMovie2::imageString()
{
    return QStringLiteral("download.png");
}

QStringList DownloadMovie2::supportedActions()
{
    QStringList actions{ActionPlay, ActionPlayInVLC,
                        pauseStatus() != Running ? ActionRestartDownload : ActionPauseDownload,
                        ActionEditTags, ActionDelete, ActionSettings, ActionInfo};
    if (NSUserDefaultsQS::boolForKey(DebuggingKey))
        actions.append(ActionDebug);
    return actions;
}

double DownloadMovie2::savedPosition()
{
    // Never start near the end of what has arrived so far.
    const double fetched = double(downloadedPartsEstimate()) * segmentSeconds() * 0.8;
    return std::min(LocalFolderMovie::savedPosition(), fetched);
}

void DownloadMovie2::playMovie()
{
    if (downloadStatus() == DownloadError) {
        restartDownload();
        return;
    }
    if (downloadedPartsEstimate() < PlayableParts) {
        QSBlockAlertView::alertWithTitle(localized("Sorry!"), localized("This movie isn't ready yet."), localized("Ok"))
            ->show();
        return;
    }
    LocalFolderMovie::playMovie();
}

void DownloadMovie2::deleteMovie()
{
    QSLogInfo("delete download2 movie: %@", details());
    autoTriggeredPauseDownload();
    completed_.store(true);
    removeDownloaderFile();
    LocalFolderMovie::deleteMovie();
}

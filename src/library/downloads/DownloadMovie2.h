#pragma once

#include "helperlink/URLError.h"
#include "library/movies/LocalFolderMovie.h"
#include "platform/Guarded.h"
#include "platform/Logger.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>

class NSTimerQSBlockTimer;
class QSWeakTimer;
class RemoteMovie;

// An offline copy of a helper movie that is still being fetched: a folder of the local movie
// folder into which the helper's playlist and its segments are copied file by file through the
// download manager. It reads the playlist it holds to learn what is missing, asks again every
// second, waits when the helper has produced nothing new, pauses while a helper movie plays, and
// becomes a plain local copy once the playlist is complete and every segment is there.
// Made only by movieWithRemoteMovie() and downloaderFromFile() (shared, deleted on the main
// thread). Queue updates run on the global thread pool, completions arrive on the download
// manager's delegate queue, timers and the row texts belong to the main thread.
class DownloadMovie2 final : public LocalFolderMovie
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString SettingsFileName = QStringLiteral("downloader2");
    static inline const QString SegmentPrefix = QStringLiteral("stream-");
    static inline const QString EndTag = QStringLiteral("#EXT-X-ENDLIST");
    static inline const QString ArchiveClassName = QStringLiteral("DownloadMovie2");
    static inline const QString InfoChangedNotification = QStringLiteral("QSMovieInfoChangedNotif");
    static inline const QString PlaybackStartingNotification = QStringLiteral("QS_MoviePlayerStartingPlayback");
    static inline const QString RestartAutopausedNotification = QStringLiteral("QS_NotifRestartAutopausedDownloads");

    enum DownloadStatus : int { Downloading = 0, WaitingForConversion = 1, DownloadError = 2 };
    enum PauseStatus : int { Running = 0, AutoPaused = 1, UserPaused = 2 };
    // Why the copy's files cannot be written, from the last file written or refused.
    enum WriteFailure : int { Writable = 0, NoSpace = 1, FolderRefusesFiles = 2 };

    // Seconds of the helper's quiet before the playlist is fetched again, the retry waits and the
    // failure span that turns into the error row.
    static constexpr qint64 PlaylistRefetchMs = 3000;
    static constexpr double RetrySeconds = 10.0;
    static constexpr qint64 ErrorSpanMs = 60000;

    ~DownloadMovie2() override;

    // Creates the copy folder (named after the helper movie's title), its "params.txt" and its
    // "downloader2" state; the library's next scan revives and starts it. Null when a copy of
    // that title is running already or the folder cannot be made.
    static std::shared_ptr<DownloadMovie2> movieWithRemoteMovie(RemoteMovie &movie);
    // The copy stored in a "downloader2" file, its path set to the file's folder; null when the
    // file cannot be read. The caller sends restartDownload().
    static std::shared_ptr<DownloadMovie2> downloaderFromFile(const QString &path);

    // A helper's title as one safe path component: never empty, ".", ".." or holding "/",
    // backslash, NUL or control characters, not hidden, at most 200 UTF-8 bytes.
    static QString folderNameForTitle(const QString &title);
    // A playlist's segment line is fetched and stored only when it is a plain file name.
    static bool isPlainFileName(const QString &name);

    // ---- the copy
    // Schedules one queue update on the global pool; forced updates ignore the error and pause states.
    void updateDownloadQueue(bool force);
    // One requested file finished: path is the folder name, "/" and the file name.
    void segment(const QString &path, const URLError &error);
    void downloadSegment(const QString &file, bool forceUpdateOnCompletion);
    void pauseDownload() override;
    void restartDownload() override;
    void autoTriggeredPauseDownload();
    void autoTriggeredResumeDownload();
    void cancelOutstandingTasks();
    bool needsBackgroundProcessingTime() const;
    QString downloaderSettingsPath() const;
    bool saveFile();
    void removeDownloaderFile();
    void handleMovieComplete();
    bool isCopyInProgress() const override { return true; }
    // Whether the copy is over: completed, or deleted. It then requests nothing more.
    bool isComplete() const { return completed_.load(); }

    // ---- the movie
    int status() override;
    QString details() override;
    QString imageString() override;
    QStringList supportedActions() override;
    bool showsProgress() override;
    QString progressMessage() override;
    float progress() override;
    void playMovie() override;
    void deleteMovie() override;
    double savedPosition() override;
    // The movie's length in seconds: the cached one, the copy's parameters, or another listed
    // copy of the same movie; 0 while unknown.
    double copyDuration();

    // ---- fields
    bool playlistIsComplete() const { return playlistIsComplete_.load(); }
    bool haveRequestedAllSegmentsInMovie() const { return haveRequestedAll_.load(); }
    QString baseAddress() const;
    void setBaseAddress(const QString &address);
    QString remoteId() const;
    void setRemoteId(const QString &id);
    int downloadedPartsEstimate() const { return downloadedPartsEstimate_.load(); }
    int downloadStatus() const { return downloadStatus_.load(); }
    void setDownloadStatus(int status);
    int pauseStatus() const { return pauseStatus_.load(); }
    void setPauseStatus(int status);
    QString forceUpdateSegmentPath() const;
    QDateTime firstError() const;
    QDateTime lastIndexDownload() const;
    int writeFailure() const;
    double cachedDuration() const { return cachedDuration_.load(); }
    void setCachedDuration(double seconds) { cachedDuration_.store(seconds); }
    // Seconds per segment of the copy's job ("seglen" of its parameters, 10 when absent).
    int segmentSeconds() const { return segmentSeconds_.load(); }
    // The copy folder's name: the first part of every destination of its files.
    QString folderName() const;
    // Reads the copy folder's playlist: the files still to fetch (its segments not yet there, and
    // the playlist itself while it has no end tag); nothing when it cannot be read. Also used
    // directly by the fuzz targets.
    std::optional<QStringList> parsePlaylistForRequiredParts();

private:
    explicit DownloadMovie2(const QString &path);
    static std::shared_ptr<DownloadMovie2> make(const QString &path);
    // Observers and the 1 s timer, reaching the copy through a weak reference.
    void start();
    std::weak_ptr<DownloadMovie2> weakSelf();
    void readSegmentLength();
    // The kind of a file error: a full disk (ENOSPC, EDQUOT), a folder that refuses files (EACCES,
    // EPERM, EROFS); Writable for every other error, the network's among them.
    static WriteFailure writeFailureOf(const URLError &error);

    // The playlist, or the last file an update asked for, arrived less than 3 s ago.
    bool playlistFetchedRecently() const;
    // Whether a file asked for is still to be fetched when the download manager takes the request
    // up: a segment not yet in the folder, the playlist not fetched within its 3 s; nothing once
    // the copy is over.
    bool stillWants(const QString &file) const;

    void runQueueUpdate(bool force);
    void runOneQueueUpdate(bool force);
    void downloadCompletedWithSuccess(bool success, bool unwritable = false);
    void noteWrite(const QString &file, WriteFailure failure);
    void setupPostErrorRetry();
    void checkForServerProgress();
    void retryAfterError();
    void updateProgressMessage();
    void notifyProgressChange();

    std::atomic<bool> playlistIsComplete_{false};
    std::atomic<bool> haveRequestedAll_{false};
    std::atomic<bool> playlistHasRefusedNames_{false};
    std::atomic<bool> completed_{false};
    std::atomic<int> downloadedPartsEstimate_{0};
    std::atomic<int> downloadStatus_{Downloading};
    std::atomic<int> pauseStatus_{Running};
    std::atomic<double> cachedDuration_{0};
    std::atomic<int> segmentSeconds_{10};
    // The one queue update running holds updating_ (taken without waiting); an update that finds
    // it taken leaves its kind in leftUpdate_ for the running one to run next.
    enum LeftUpdate : int { NoUpdate = 0, PlainUpdate = 1, ForcedUpdate = 2 };
    std::atomic<bool> updating_{false};
    std::atomic<int> leftUpdate_{NoUpdate};
    struct Fields
    {
        QString progressMessage;
        float progress = -1;
        QString baseAddress;
        QString remoteId;
        QString forceUpdateSegmentPath;
        QDateTime firstError;
        QDateTime lastIndexDownload;
        int writeFailure = Writable;
        // A segment was refused since the last one written: the playlist, far smaller, may still
        // fit, and its success alone says nothing of the segments'.
        bool segmentUnwritten = false;
    };
    Guarded<Fields> fields_;
    // Main thread only.
    std::unique_ptr<QSWeakTimer> checkForServerProgressTimer_;
    std::unique_ptr<QSWeakTimer> checkAfterErrorTimer_;
    std::shared_ptr<NSTimerQSBlockTimer> watchdogTimer_;
};

#pragma once

#include "library/movies/LocalFolderMovie.h"
#include "platform/Logger.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

class RemoteMovie;
class SimpleGDownload;

// The older offline copy of a helper movie: the playlist and its segments are fetched one file at
// a time, each with a single-file fetcher, under the one-at-a-time DownloadManager. Its state lives
// in the copy folder's "downloader" file, which the library's scan revives. Made by
// movieWithRemoteMovie() and downloaderFromFile() (shared, deleted on the main thread); a copy
// revived by the scan is made on the scan's queue and moved to the main thread, where everything
// else runs.
class DownloadMovie final : public LocalFolderMovie
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString SettingsFileName = QStringLiteral("downloader");
    static inline const QString TempSegmentName = QStringLiteral("tempSegment");
    static inline const QString ArchiveClassName = QStringLiteral("DownloadMovie");
    static inline const QString InfoChangedNotification = QStringLiteral("QSMovieInfoChangedNotif");

    static constexpr qint64 WaitForServerMs = 10000;
    static constexpr qint64 RetryDelayMs = 5000;
    static constexpr qint64 StartDelayMs = 1000;
    static constexpr double RequestTimeoutSeconds = 2.0;
    static constexpr int SegmentSeconds = 10;
    static constexpr int ErrorsToGiveUp = 5;

    ~DownloadMovie() override;

    // Makes the copy folder (a unique name when the title's is taken), its "params.txt" and its
    // "downloader" state. Null when there is no helper or folder.
    static std::shared_ptr<DownloadMovie> movieWithRemoteMovie(RemoteMovie &movie);
    // The copy stored in a "downloader" file, its path set to the file's folder; null when the
    // file cannot be read. Any thread.
    static std::shared_ptr<DownloadMovie> downloaderFromFile(const QString &path);
    // Reads a "downloader" file's content into the copy's fields; false when it is none.
    bool readSettings(const QByteArray &data);
    // The highest segment number a playlist names (searched from its end), 0 when none.
    static int lastPartInPlaylist(const QString &text);
    // "stream-%03ld.ts".
    static QString segmentName(int part);

    void doDownload();
    void downloadNextPart();
    bool currentlyDownloading() const;
    bool movieIsWaitingForServer() const;
    bool stoppedWithErrors() const { return errorCount_ >= ErrorsToGiveUp; }
    int downloadedParts() const { return nextPart_ >= 2 ? nextPart_ - 1 : 0; }
    void pauseDownload() override;
    void restartDownload() override;
    QString settingsPath() const;
    bool saveFile();
    void removeDownloaderFile();

    // ---- the movie
    int status() override;
    QString details() override;
    QString imageString() override;
    double copyDuration();
    void playMovie() override;
    void deleteMovie() override;
    QStringList supportedActions() override;
    bool showsProgress() override;
    QString progressMessage() override;
    float progress() override;
    // "DownloadMovie - <path> <next part>/<last part>".
    QString description();
    bool isCopyInProgress() const override { return !downloadFinished_; }

    // ---- fields
    bool downloadFinished() const { return downloadFinished_; }
    bool downloadingEnabled() const { return downloadingEnabled_; }
    void setDownloadingEnabled(bool enabled) { downloadingEnabled_ = enabled; }
    bool indexComplete() const { return indexComplete_; }
    QString baseAddress() const { return baseAddress_; }
    void setBaseAddress(const QString &address) { baseAddress_ = address; }
    QString remoteId() const { return remoteId_; }
    void setRemoteId(const QString &id) { remoteId_ = id; }
    int maxPart() const { return maxPart_; }
    int nextPart() const { return nextPart_; }
    int errorCount() const { return errorCount_; }
    SimpleGDownload *lastDownload() const { return lastDownload_.get(); }
    QDateTime lastIndexUpdate() const { return lastIndexUpdate_; }
    double cachedDuration() const { return cachedDuration_; }
    void setCachedDuration(double seconds) { cachedDuration_ = seconds; }

private:
    explicit DownloadMovie(const QString &path);
    static std::shared_ptr<DownloadMovie> make(const QString &path);
    std::weak_ptr<DownloadMovie> weakSelf();

    enum class FileKind { Index, Segment };
    void getDataFromSubpath(const QString &file, FileKind kind);
    // The stored digest, only when the address is the host and port of the copy's own helper.
    QString passwordForAddress(const QUrl &address) const;
    void gotIndex(const QByteArray &data);
    void gotSegment(const QString &name);
    void failed(FileKind kind, const QString &error);
    void handleError();
    void handleMovieComplete();
    void postProgressChange();
    void releaseFetcher();

    bool downloadFinished_ = false;
    bool downloadingEnabled_ = false;
    bool indexComplete_ = false;
    QString baseAddress_;
    QString remoteId_;
    int maxPart_ = 0;
    int nextPart_ = 0;
    int errorCount_ = 0;
    std::unique_ptr<SimpleGDownload> lastDownload_;
    QDateTime lastIndexUpdate_;
    double cachedDuration_ = 0;
    // One pending step at a time: the start delay or the retry after an error.
    Scheduler::TaskId pendingStep_ = 0;
};

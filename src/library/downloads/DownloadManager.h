#pragma once

#include "library/downloads/BackgroundServices.h"
#include "platform/Guarded.h"
#include "platform/Logger.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class DownloadMovie;
class RemoteMovie;

// Runs the one-at-a-time copies: one copy fetches at a time, the others wait in order; every 5 s
// it looks again for one to start. It pauses while a helper movie streams and holds background
// time while a copy fetches. Main thread only, except downloadMovieForFolder() and
// downloadForDirectory(), which the library's scan calls from its queue (the list is guarded).
class DownloadManager final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString PlaybackStartingNotification = QStringLiteral("QS_MoviePlayerStartingPlayback");
    static inline const QString MoviesChangedNotification = QStringLiteral("QS_MoviesChanged");
    static constexpr qint64 RetryMs = 5000;

    ~DownloadManager() override;
    static DownloadManager &sharedDM();
    // Runs use on the shared manager (made when there is none) while it cannot be taken down:
    // for the library's scan, which asks from its own queue.
    static void withShared(const std::function<void(DownloadManager &manager)> &use);
    // Drops the manager; the next sharedDM() is made afresh. Tests call it between cases;
    // ProcessTeardown calls it before the program ends.
    static void resetForTesting();

    // Starts a copy of the helper movie; the new copy, or null.
    std::shared_ptr<DownloadMovie> downloadMovie(RemoteMovie &movie);
    // The copy of the folder: the one running, else the one its "downloader" file holds. Any thread.
    std::shared_ptr<DownloadMovie> downloadMovieForFolder(const QString &folder);
    void removeDownload(const std::shared_ptr<DownloadMovie> &download);
    void restartDownloads();
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    void updateBackground(bool live);
    bool liveDownloads() const { return liveDownloads_; }
    // The copy whose path is exactly the folder, or null. Any thread.
    std::shared_ptr<DownloadMovie> downloadForDirectory(const QString &folder) const;
    void updatePowerState() {}
    QList<std::shared_ptr<DownloadMovie>> downloads() const;

private:
    DownloadManager();
    void scheduleRetry();

    using List = QList<std::shared_ptr<DownloadMovie>>;
    Guarded<List> downloads_;
    // Main thread only.
    bool paused_ = false;
    bool liveDownloads_ = false;
    BackgroundServices::TaskId backgroundTask_ = BackgroundServices::InvalidTask;
    // The one pending look for a copy to start.
    Scheduler::TaskId retry_ = 0;
};

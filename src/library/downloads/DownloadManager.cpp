/*
 * Runs offline copies from helpers one at a time under a lazily made manager that lives on the
 * main thread. restartDownloads() is the single place that picks the next copy; adding, removing
 * and unpausing a copy all call it, and a timed retry calls it when nothing could start. A helper
 * playback start pauses every copy. updateBackground() holds a platform background task while a
 * copy runs or waits for its server, and the task's expiry pauses the copies too.
 */
#include "library/downloads/DownloadManager.h"

#include "foundation/NSNotificationCenterQS.h"
#include "library/downloads/DownloadMovie.h"
#include "library/movies/RemoteMovie.h"
#include "platform/MainThread.h"
#include "platform/ProcessTeardown.h"

#include <QCoreApplication>
#include <QRecursiveMutex>

#include <utility>

QS_DEFINE_LOGGING(DownloadManager, 7)

namespace {

// Not left to static destruction: its copies' timers and transfers are taken down before the
// program ends (ProcessTeardown).
DownloadManager *&instance()
{
    static DownloadManager *manager = nullptr;
    return manager;
}

// Held while the manager is made, used from another thread, or taken down. Never destroyed: the
// scan may ask at exit.
QRecursiveMutex &making()
{
    static auto *mutex = new QRecursiveMutex;
    return *mutex;
}

} // namespace

DownloadManager::DownloadManager()
{
    // The observer is owned by this and removed in the destructor; any playback start whose object
    // is a RemoteMovie pauses every copy.
    NSNotificationCenterQS::addObserverOwnedBy(this, PlaybackStartingNotification, [this](const Notification &note) {
        // Only a helper stream competes with the copies for the helper.
        if (qobject_cast<RemoteMovie *>(note.object.data()))
            setPaused(true);
    });
}

DownloadManager::~DownloadManager()
{
    // The pending look dies with the manager, its context.
    NSNotificationCenterQS::removeObserver(this);
    // A background task still held when the manager goes is ended here, provided services are
    // still installed.
    if (backgroundTask_ != BackgroundServices::InvalidTask) {
        if (BackgroundServices *services = BackgroundServices::current())
            services->endBackgroundTask(backgroundTask_);
    }
}

DownloadManager &DownloadManager::sharedDM()
{
    DownloadManager *shared = nullptr;
    withShared([&shared](DownloadManager &manager) { shared = &manager; });
    return *shared;
}

void DownloadManager::withShared(const std::function<void(DownloadManager &manager)> &use)
{
    // The library's scan may ask first, from its queue; the manager lives on the main thread.
    QMutexLocker lock(&making());
    auto &manager = instance();
    if (!manager) {
        manager = new DownloadManager;
        // Moved when the scan thread makes it, so the retry timer and the notification callbacks
        // run on the main thread.
        if (QCoreApplication *app = QCoreApplication::instance(); app && manager->thread() != app->thread())
            manager->moveToThread(app->thread());
        ProcessTeardown::add(&DownloadManager::resetForTesting);
    }
    use(*manager);
}

void DownloadManager::resetForTesting()
{
    // Swapped out under the lock: a call under way from another thread ends first.
    DownloadManager *gone = nullptr;
    {
        QMutexLocker lock(&making());
        gone = std::exchange(instance(), nullptr);
    }
    delete gone;
}

QList<std::shared_ptr<DownloadMovie>> DownloadManager::downloads() const
{
    return downloads_.get();
}

std::shared_ptr<DownloadMovie> DownloadManager::downloadMovie(RemoteMovie &movie)
{
    // The restart runs even when no copy could be made.
    auto copy = DownloadMovie::movieWithRemoteMovie(movie);
    if (copy)
        downloads_.with([&copy](List &list) { list.append(copy); });
    restartDownloads();
    return copy;
}

std::shared_ptr<DownloadMovie> DownloadManager::downloadMovieForFolder(const QString &folder)
{
    // NFC makes an "é" stored as "e" plus a combining accent equal to the precomposed "é", so a
    // folder path spelled either way finds the running copy.
    const QString wanted = folder.normalized(QString::NormalizationForm_C);
    const auto running = downloads_.with([&wanted](const List &list) -> std::shared_ptr<DownloadMovie> {
        for (const auto &copy : list) {
            if (copy->path().normalized(QString::NormalizationForm_C) == wanted)
                return copy;
        }
        return nullptr;
    });
    if (running)
        return running;
    auto copy = DownloadMovie::downloaderFromFile(folder + QLatin1Char('/') + DownloadMovie::SettingsFileName);
    if (!copy)
        return nullptr;
    QSLogInfo("Adding Download Movie - %@ -> %@", folder, copy->description());
    // A finished copy is returned but not listed, so restartDownloads() never starts it again.
    if (!copy->downloadFinished())
        downloads_.with([&copy](List &list) { list.append(copy); });
    // Posted to the main thread because the scan may call this from its queue; instance() is
    // checked again there because the manager may have been reset in between.
    runOnMain([] {
        if (instance())
            instance()->restartDownloads();
    });
    return copy;
}

std::shared_ptr<DownloadMovie> DownloadManager::downloadForDirectory(const QString &folder) const
{
    return downloads_.with([&folder](const List &list) -> std::shared_ptr<DownloadMovie> {
        for (const auto &copy : list) {
            // The comparison is exact here, with no normalization, unlike
            // downloadMovieForFolder().
            if (copy->path() == folder)
                return copy;
        }
        return nullptr;
    });
}

void DownloadManager::removeDownload(const std::shared_ptr<DownloadMovie> &download)
{
    downloads_.with([&download](List &list) { list.removeAll(download); });
    // The restart lets the next copy start in place of the removed one.
    restartDownloads();
    NSNotificationCenterQS::postNotificationName(MoviesChangedNotification, this);
}

// At most one copy downloads at a time. With copies [A waiting for its server, B stopped with
// errors, C idle], C starts and the background task is held. With only [A, B], the task stays held
// because A waits, and a retry is scheduled.
void DownloadManager::restartDownloads()
{
    if (paused_)
        return;
    const QList<std::shared_ptr<DownloadMovie>> copies = downloads();
    for (const auto &copy : copies) {
        if (copy->currentlyDownloading())
            return;
    }
    bool waiting = false;
    for (const auto &copy : copies) {
        if (copy->movieIsWaitingForServer()) {
            waiting = true;
            continue;
        }
        if (!copy->stoppedWithErrors()) {
            copy->doDownload();
            updateBackground(true);
            return;
        }
    }
    updateBackground(waiting);
    scheduleRetry();
}

void DownloadManager::scheduleRetry()
{
    // One look at a time: each run would otherwise add a chain of its own.
    if (retry_)
        return;
    // The callback clears retry_ before restarting, so that run can schedule the next retry;
    // passing this as context ties the timer to the manager's lifetime.
    retry_ = Scheduler::current().schedule(
        RetryMs,
        [this] {
            retry_ = 0;
            restartDownloads();
        },
        this);
}

void DownloadManager::setPaused(bool paused)
{
    paused_ = paused;
    if (!paused) {
        restartDownloads();
        return;
    }
    // Pausing only disables the copies; unpausing goes back through restartDownloads().
    for (const auto &copy : downloads())
        copy->setDownloadingEnabled(false);
}

void DownloadManager::updateBackground(bool live)
{
    // Only a change between live and not live begins or ends a task.
    if (live == liveDownloads_)
        return;
    BackgroundServices *services = BackgroundServices::current();
    if (live) {
        if (services) {
            // On expiry the task is ended and its id cleared, then every copy is paused;
            // liveDownloads_ stays true, so the next live call does not begin a new task.
            backgroundTask_ = services->beginBackgroundTask(QStringLiteral("DownloadManager"), [this] {
                if (BackgroundServices *current = BackgroundServices::current())
                    current->endBackgroundTask(backgroundTask_);
                backgroundTask_ = BackgroundServices::InvalidTask;
                setPaused(true);
            });
        }
    } else if (backgroundTask_ != BackgroundServices::InvalidTask) {
        // Without installed services the id is still cleared.
        if (services)
            services->endBackgroundTask(backgroundTask_);
        backgroundTask_ = BackgroundServices::InvalidTask;
    }
    liveDownloads_ = live;
}

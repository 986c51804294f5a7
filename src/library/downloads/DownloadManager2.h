#pragma once

#include "helperlink/URLError.h"
#include "library/downloads/DownloadManager2Session.h"
#include "platform/Guarded.h"
#include "platform/Logger.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class DownloadManager2Delegate;
class DownloadManager2Task;
class TaskInfo;

// Fetches the files of segment copies into the local movie folder, for every copy at once: one
// transfer per address however often it is asked for, at most two connections per host, each file
// placed atomically under its destination (a path relative to the local movie folder, which is
// also the transfer's description) and reported to the delegate, success or failure. A watchdog
// forgets the table after 120 s without activity so that every copy asks again.
// Requests and cancellations may come from any thread.
class DownloadManager2
{
    QS_DECLARE_LOGGING
public:
    // The error a reply without a byte is reported with.
    static constexpr int NoDataErrorCode = 404;
    static inline const QString NoDataErrorDomain = QStringLiteral("Quellmoor-NoData");
    // A file that arrived but could not be put in place.
    static constexpr int CannotMoveFile = -3005;
    static constexpr qint64 WatchdogIntervalMs = 10000;
    static constexpr qint64 InactivityClearingMs = 120000;

    static DownloadManager2 *sharedInstance();
    // Runs use on the shared manager (made when there is none) while it cannot be taken down:
    // for callers on other threads (a copy's queue update), whose call could otherwise meet the
    // manager's take-down half way. use must not ask for the manager again.
    static void withShared(const std::function<void(DownloadManager2 &manager)> &use);
    // Ends every transfer without reporting it and drops the manager; the next sharedInstance()
    // starts afresh. Main thread; no delegate call may be waiting on it. Tests call it between
    // cases; ProcessTeardown calls it before the program ends.
    static void resetForTesting();
    // Test-only: the session the next manager is made with (default: 2 per host, 60 s).
    static void setSessionConfigurationForTesting(const DownloadManager2Session::Configuration &configuration);

    // Not owned; calls come on the delegate queue. nullptr: completions are only logged.
    static void setDelegate(DownloadManager2Delegate *delegate);
    static DownloadManager2Delegate *delegate();

    // Asked when a request is taken up, on the manager's own queue: whether its copy still wants
    // the file. The copy may have moved on since it asked (the file arrived meanwhile).
    using StillWanted = std::function<bool()>;
    // Fetches source into destination ("<copy folder>/<file>", relative to the local movie
    // folder), unless source is already being fetched (for whatever destination) or, when the
    // request is taken up, stillWanted answers false.
    void downloadFrom(const QString &source, const QString &destination, StillWanted stillWanted = {});
    // Cancels every live request whose destination lies in that copy folder.
    void cancelTasksCopyingTo(const QString &folderName);
    // Cancels every transfer and asks every copy to look again at what it misses.
    void resetAllDownloads();
    // Called on the main thread once the transfers under way have all ended (at once when none is).
    void setCompletionHandler(std::function<void()> handler);
    // The watchdog's tick (every 10 s while requests come).
    void checkForActivity();

    // Test-only views of the table (they wait for the creation queue).
    int liveTaskCount();
    bool isFetching(const QString &source);

    ~DownloadManager2();

private:
    explicit DownloadManager2(const DownloadManager2Session::Configuration &configuration);
    DownloadManager2(const DownloadManager2 &) = delete;
    DownloadManager2 &operator=(const DownloadManager2 &) = delete;

    void createTask(const std::shared_ptr<TaskInfo> &info, const QString &source);
    std::shared_ptr<DownloadManager2Task> downloadTaskWithRequest(const QString &source, const QUrl &url,
                                                                  const QString &destination);
    void removeTaskHolder(const std::shared_ptr<TaskInfo> &info);
    void taskCompleted(const std::shared_ptr<DownloadManager2Task> &task, const QString &bodyFile, URLError error);
    void eventsDelivered();
    bool placeFile(const QString &bodyFile, const QString &description);
    void clearHistory();
    void setLastActivity(const QDateTime &when);
    void onCreationQueue(int priority, std::function<void()> operation);
    void tellDelegate(const std::function<void(DownloadManager2Delegate &)> &call);
    static bool isSafeDestination(const QString &destination);
    static void removeLeftoverBodies();

    SerialQueue operationQueue_; // the delegate queue
    OperationQueue creationQueue_; // owns liveDownloadTasks_
    std::unique_ptr<DownloadManager2Session> session_;
    QHash<QString, std::shared_ptr<TaskInfo>> liveDownloadTasks_;
    std::atomic<bool> stopping_{false};

    // Touched from the callers' threads, both queues and the main thread's watchdog.
    struct State
    {
        std::function<void()> completionHandler;
        Scheduler::TaskId watchdogTimer = 0;
        QDateTime lastActivity;
    };
    Guarded<State> state_;
    // Set once made, read when destroyed.
    NotificationCenter::Token resignObserver_ = 0;
    NotificationCenter::Token activeObserver_ = 0;
};

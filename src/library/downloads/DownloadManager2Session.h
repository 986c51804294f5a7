#pragma once

#include "helperlink/URLError.h"
#include "platform/Logger.h"

#include <QString>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>

class DownloadManager2Task;
class QObject;
class SerialQueue;

// The transfers behind the background download manager: HTTP GETs on a network thread of their
// own, at most a few connections per host (the rest wait their turn), no cache, a request that
// receives nothing for the inactivity timeout ends timed out. A body is written to a hidden
// temporary file beside its task's body path and handed over only when the whole reply arrived
// with a 2xx status; anything else is an error and leaves no file. A body that cannot be made or
// written ends its task with CannotCreateFile or CannotWriteToFile and the system's error number
// (fileSystemError). Completions come on the delegate queue, one at a time. Every operation may
// be called from any thread.
class DownloadManager2Session
{
    QS_DECLARE_LOGGING
public:
    // Errors beyond the transport's own (the platform's codes).
    static constexpr int BadServerResponse = -1011;
    static constexpr int CannotCreateFile = -3000;
    static constexpr int CannotWriteToFile = -3003;

    struct Configuration
    {
        int maximumConnectionsPerHost = 2;
        qint64 timeoutIntervalForRequestMs = 60000;
    };

    // bodyFile: the temporary file holding the body, empty when there is none (an error, or a
    // reply without a byte); whoever receives it places or removes it.
    using Completion = std::function<void(const std::shared_ptr<DownloadManager2Task> &task,
                                          const QString &bodyFile, const URLError &error)>;
    // Called on the delegate queue after a completion that left no task outstanding.
    using EventsDelivered = std::function<void()>;

    DownloadManager2Session(const Configuration &configuration, SerialQueue &delegateQueue, Completion completion,
                            EventsDelivered eventsDelivered = {});
    // Cuts every transfer short without reporting it, removes their temporary files and waits for
    // the network thread; completions already queued still run.
    ~DownloadManager2Session();

    DownloadManager2Session(const DownloadManager2Session &) = delete;
    DownloadManager2Session &operator=(const DownloadManager2Session &) = delete;

    // A suspended task for the address; its body is meant for bodyPath.
    std::shared_ptr<DownloadManager2Task> downloadTask(const QString &source, const QUrl &url,
                                                       const QString &bodyPath);
    void resume(const std::shared_ptr<DownloadManager2Task> &task);
    // The task completes with a cancellation error (at once when it was not running yet).
    void cancel(const std::shared_ptr<DownloadManager2Task> &task);
    // Cancels every task resumed so far.
    void cancelAllTasks();
    // Tasks resumed and not yet completed.
    int outstandingTaskCount() const { return outstanding_.load(); }

    const Configuration &configuration() const { return configuration_; }

private:
    class Transfers;
    struct Link;

    const Configuration configuration_;
    std::atomic<quint64> nextTaskIdentifier_{1};
    std::atomic<int> outstanding_{0};
    QThread thread_;
    Transfers *transfers_ = nullptr; // lives on thread_
    std::shared_ptr<Link> link_;
};

#include "library/downloads/DownloadManager2.h"

#include "foundation/NSOperationQueueQS.h"
#include "library/downloads/DownloadManager2Delegate.h"
#include "library/downloads/DownloadManager2Task.h"
#include "library/downloads/TaskInfo.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/ProcessTeardown.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>
#include <QUrl>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <unistd.h>

QS_DEFINE_LOGGING(DownloadManager2, 7)

namespace {

// The shared manager and the session the next one is made with.
struct Instance
{
    DownloadManager2 *manager = nullptr;
    DownloadManager2Session::Configuration nextConfiguration;
};
Guarded<Instance> instance;
std::atomic<DownloadManager2Delegate *> installedDelegate{nullptr};

const QString WillResignActive = QStringLiteral("UIApplicationWillResignActiveNotification");
const QString DidBecomeActive = QStringLiteral("UIApplicationDidBecomeActiveNotification");

} // namespace

DownloadManager2 *DownloadManager2::sharedInstance()
{
    DownloadManager2 *manager = nullptr;
    withShared([&manager](DownloadManager2 &shared) { manager = &shared; });
    return manager;
}

void DownloadManager2::withShared(const std::function<void(DownloadManager2 &)> &use)
{
    // The take-down swaps the manager out under the same lock: a call under way ends first.
    instance.with([&use](Instance &shared) {
        if (!shared.manager) {
            shared.manager = new DownloadManager2(shared.nextConfiguration);
            // Its queues and session threads are taken down before the program ends.
            ProcessTeardown::add(&DownloadManager2::resetForTesting);
        }
        use(*shared.manager);
    });
}

void DownloadManager2::resetForTesting()
{
    delete instance.with([](Instance &shared) { return std::exchange(shared, Instance()).manager; });
}

void DownloadManager2::setSessionConfigurationForTesting(const DownloadManager2Session::Configuration &configuration)
{
    instance.set(&Instance::nextConfiguration, configuration);
}

void DownloadManager2::setDelegate(DownloadManager2Delegate *delegate)
{
    installedDelegate.store(delegate);
}

DownloadManager2Delegate *DownloadManager2::delegate()
{
    return installedDelegate.load();
}

DownloadManager2::DownloadManager2(const DownloadManager2Session::Configuration &configuration)
{
    session_ = std::make_unique<DownloadManager2Session>(
        configuration, operationQueue_,
        [this](const std::shared_ptr<DownloadManager2Task> &task, const QString &bodyFile, const URLError &error) {
            taskCompleted(task, bodyFile, error);
        },
        [this] { eventsDelivered(); });
    // Before any request of this process: what an earlier one left half-written.
    NSOperationQueueQS::addOperationWithPriority(creationQueue_, NSOperationQueueQS::QueuePriorityVeryHigh,
                                                 [] { removeLeftoverBodies(); });
    // A change of the application's state starts the inactivity measure afresh.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    resignObserver_ = center.addObserverForName(WillResignActive, nullptr, [this](const Notification &) {
        setLastActivity(QDateTime());
    });
    activeObserver_ = center.addObserverForName(DidBecomeActive, nullptr, [this](const Notification &) {
        setLastActivity(QDateTime());
    });
}

DownloadManager2::~DownloadManager2()
{
    NotificationCenter::defaultCenter().removeObserver(resignObserver_);
    NotificationCenter::defaultCenter().removeObserver(activeObserver_);
    const Scheduler::TaskId timer = state_.with([](State &state) { return std::exchange(state.watchdogTimer, 0); });
    if (timer)
        Scheduler::current().cancel(timer);
    stopping_ = true;
    creationQueue_.waitForDone();
    session_.reset(); // no completion is queued after this
    operationQueue_.waitForDone();
    creationQueue_.waitForDone();
}

void DownloadManager2::onCreationQueue(int priority, std::function<void()> operation)
{
    if (stopping_)
        return;
    NSOperationQueueQS::addOperationWithPriority(creationQueue_, priority, std::move(operation));
}

void DownloadManager2::removeLeftoverBodies()
{
    // The session's temporary files: ".<file>.XXXXXX.part" in a copy folder.
    static const QRegularExpression partial(QStringLiteral("^\\..+\\.[A-Za-z0-9]{6}\\.part$"));
    const QDir documents(Paths::documentsDir());
    for (const QString &folder : documents.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir copy(documents.filePath(folder));
        for (const QString &name : copy.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden)) {
            if (!partial.match(name).hasMatch())
                continue;
            if (QFile::remove(copy.filePath(name)))
                QSLogInfo("removed a partly fetched file: %@/%@", folder, name);
        }
    }
}

// ---- requests

bool DownloadManager2::isSafeDestination(const QString &destination)
{
    if (destination.isEmpty() || destination.startsWith(QLatin1Char('/')) || destination.contains(QLatin1Char('\\')) ||
        destination.contains(QChar(0)))
        return false;
    const QStringList parts = destination.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return false;
    for (const QString &part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

void DownloadManager2::downloadFrom(const QString &source, const QString &destination, StillWanted stillWanted)
{
    if (!isSafeDestination(destination)) {
        QSLogError("refusing destination outside a copy folder: %@ (for %@)", destination, source);
        return;
    }
    // As urgent as a cancellation, so that a cancellation never overtakes an earlier request.
    onCreationQueue(NSOperationQueueQS::QueuePriorityHigh, [this, source, destination,
                                                           stillWanted = std::move(stillWanted)] {
        if (liveDownloadTasks_.contains(source))
            return; // already on its way, whatever destination this request names
        // Asked here: a finished transfer leaves the table only after its copy has been told, so
        // a request made on a reading that the transfer outdated meanwhile does not fetch it again.
        if (stillWanted && !stillWanted())
            return;
        auto info = std::make_shared<TaskInfo>(destination);
        liveDownloadTasks_.insert(source, info);
        onCreationQueue(NSOperationQueueQS::QueuePriorityLow, [this, info, source] { createTask(info, source); });
    });
    state_.with([this](State &state) {
        if (!state.watchdogTimer)
            state.watchdogTimer =
                Scheduler::current().scheduleRepeating(WatchdogIntervalMs, [this] { checkForActivity(); });
    });
}

void DownloadManager2::createTask(const std::shared_ptr<TaskInfo> &info, const QString &source)
{
    QSLogDebug("download from: %@", source);
    // An entry cancelled, or forgotten by the watchdog, before its turn gets no transfer.
    if (info->cancelled() || liveDownloadTasks_.value(source) != info) {
        QSLogInfo("task already cancelled");
        return;
    }
    const QUrl url(source, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QSLogError("error creating URL for: %@", source);
        removeTaskHolder(info);
        return;
    }
    QSLogDebug("need task for: %@ - %@", source, info->destination());
    const std::shared_ptr<DownloadManager2Task> task = downloadTaskWithRequest(source, url, info->destination());
    if (!task) {
        QSLogError("error creating task for : -->%@<--", source);
        QSLogError("percent encoded address: %@", QString::fromLatin1(QUrl::toPercentEncoding(source)));
        removeTaskHolder(info);
        return;
    }
    task->setTaskDescription(info->destination());
    info->setTask(task);
    session_->resume(task);
}

std::shared_ptr<DownloadManager2Task> DownloadManager2::downloadTaskWithRequest(const QString &source, const QUrl &url,
                                                                                const QString &destination)
{
    const QString bodyPath = Paths::documentsDir() + QLatin1Char('/') + destination;
    std::shared_ptr<DownloadManager2Task> task = session_->downloadTask(source, url, bodyPath);
    if (!task)
        task = session_->downloadTask(source, url, bodyPath);
    if (!task) {
        QSLogError("unable to create task for : -->%@<--", source);
        return nullptr;
    }
    QSLogVerbose("created task for %@", source);
    setLastActivity(Clock::current().now());
    return task;
}

void DownloadManager2::removeTaskHolder(const std::shared_ptr<TaskInfo> &info)
{
    onCreationQueue(NSOperationQueueQS::QueuePriorityHigh, [this, info] {
        for (auto it = liveDownloadTasks_.begin(); it != liveDownloadTasks_.end();) {
            if (it.value() == info)
                it = liveDownloadTasks_.erase(it);
            else
                ++it;
        }
    });
}

// ---- completions (on the delegate queue)

void DownloadManager2::taskCompleted(const std::shared_ptr<DownloadManager2Task> &task, const QString &bodyFile,
                                     URLError error)
{
    const QString description = task->taskDescription();
    if (description.isEmpty()) {
        QSLogError("task %@ completed - but no destination was given", task->url().toString());
        if (!bodyFile.isEmpty())
            QFile::remove(bodyFile);
        if (!error.isError())
            error = URLError{CannotMoveFile, QStringLiteral("no destination")};
    } else if (!error.isError()) {
        if (bodyFile.isEmpty()) {
            QSLogWarn("no data for %@", description);
            error = URLError{NoDataErrorCode, NoDataErrorDomain};
        } else if (!placeFile(bodyFile, description)) {
            error = URLError{CannotMoveFile, QStringLiteral("the file could not be placed")};
        }
    }
    if (error.isError())
        QSLogVerbose("URLSession:task:didCompleteWithError:%@", error.description);

    // The copy is told before the address is free. Until then a request for it is taken for
    // this transfer; once it is free, the copy knows the file came and asks for it no more.
    if (DownloadManager2Delegate *d = delegate())
        d->segmentCompleted(description, error);
    // Only the entry that holds this transfer goes: a newer request for the address stays.
    onCreationQueue(NSOperationQueueQS::QueuePriorityHigh, [this, task] {
        const auto it = liveDownloadTasks_.constFind(task->originalSource());
        if (it != liveDownloadTasks_.constEnd() && it.value()->task() == task)
            liveDownloadTasks_.erase(it);
    });
    setLastActivity(Clock::current().now());
}

// One rename within the destination's folder: readers see the old file or the whole new one. The
// body reaches the disk first, so that a crash never leaves a short file under the real name. Done
// here rather than on the network thread, so that transfers go on meanwhile.
bool DownloadManager2::placeFile(const QString &bodyFile, const QString &description)
{
    const QString destination = Paths::documentsDir() + QLatin1Char('/') + description;
    QFile body(bodyFile);
    if (!body.open(QIODevice::ReadOnly) || ::fdatasync(body.handle()) != 0) {
        QSLogError("error copying %@ - from: %@ to : %@", body.errorString(), bodyFile, destination);
        QFile::remove(bodyFile);
        return false;
    }
    body.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(bodyFile).toStdString()),
                            std::filesystem::path(QFile::encodeName(destination).toStdString()), error);
    if (!error)
        return true;
    QSLogError("error copying %@ - from: %@ to : %@", QString::fromStdString(error.message()), bodyFile, destination);
    QFile::remove(bodyFile);
    return false;
}

void DownloadManager2::eventsDelivered()
{
    const std::function<void()> handler =
        state_.with([](State &state) { return std::exchange(state.completionHandler, nullptr); });
    if (handler) {
        QSLogInfo("all transfers delivered - calling the completion handler");
        runOnMain(handler);
    }
}

void DownloadManager2::setCompletionHandler(std::function<void()> handler)
{
    state_.set(&State::completionHandler, std::move(handler));
    if (session_->outstandingTaskCount() == 0)
        operationQueue_.async([this] { eventsDelivered(); });
}

// ---- cancelling

void DownloadManager2::cancelTasksCopyingTo(const QString &folderName)
{
    const QString prefix = folderName + QLatin1Char('/');
    onCreationQueue(NSOperationQueueQS::QueuePriorityHigh, [this, prefix] {
        for (auto it = liveDownloadTasks_.begin(); it != liveDownloadTasks_.end();) {
            const std::shared_ptr<TaskInfo> info = it.value();
            if (!info->destination().startsWith(prefix)) {
                ++it;
                continue;
            }
            QSLogInfo("cancelling :%@", it.key());
            info->setCancelled(true);
            if (const std::shared_ptr<DownloadManager2Task> task = info->task())
                session_->cancel(task);
            it = liveDownloadTasks_.erase(it);
        }
    });
}

void DownloadManager2::resetAllDownloads()
{
    QSLogInfo("resetting all downloads");
    // The cancelled transfers' completions take their entries out one by one.
    session_->cancelAllTasks();
    operationQueue_.async([] {
        if (DownloadManager2Delegate *d = delegate())
            d->updateAllDownloadQueues();
    });
}

// ---- the watchdog

void DownloadManager2::setLastActivity(const QDateTime &when)
{
    state_.set(&State::lastActivity, when);
}

void DownloadManager2::checkForActivity()
{
    const QDateTime now = Clock::current().now();
    const bool inactive = state_.with([&now](State &state) {
        if (!state.lastActivity.isValid() || state.lastActivity.msecsTo(now) <= InactivityClearingMs)
            return false;
        state.lastActivity = QDateTime();
        return true;
    });
    if (!inactive)
        return;
    QSLogInfo("120 seconds since last activity - time to clear the history.");
    onCreationQueue(NSOperationQueueQS::QueuePriorityHigh, [this] { clearHistory(); });
}

void DownloadManager2::clearHistory()
{
    // Transfers still under way stay listed: they end by themselves (the inactivity timeout bounds
    // them), and asking again for them would only fetch the same file twice.
    for (auto it = liveDownloadTasks_.begin(); it != liveDownloadTasks_.end();) {
        const std::shared_ptr<DownloadManager2Task> task = it.value()->task();
        if (task && task->state() == DownloadManager2Task::State::Running)
            ++it;
        else
            it = liveDownloadTasks_.erase(it);
    }
    const Scheduler::TaskId timer = state_.with([](State &state) { return std::exchange(state.watchdogTimer, 0); });
    if (timer)
        runOnMain([timer] { Scheduler::current().cancel(timer); });
    operationQueue_.async([] {
        if (DownloadManager2Delegate *d = delegate())
            d->updateAllDownloadQueues();
    });
}

// ---- test views

int DownloadManager2::liveTaskCount()
{
    int count = 0;
    QSemaphore done;
    NSOperationQueueQS::addOperationWithPriority(creationQueue_, NSOperationQueueQS::QueuePriorityVeryLow, [&] {
        count = int(liveDownloadTasks_.size());
        done.release();
    });
    done.acquire();
    return count;
}

bool DownloadManager2::isFetching(const QString &source)
{
    bool fetching = false;
    QSemaphore done;
    NSOperationQueueQS::addOperationWithPriority(creationQueue_, NSOperationQueueQS::QueuePriorityVeryLow, [&] {
        fetching = liveDownloadTasks_.contains(source);
        done.release();
    });
    done.acquire();
    return fetching;
}

/*
 * Runs the HTTP transfers on a thread of their own: the session's public calls post to a Transfers
 * object on that thread, which starts at most maximumConnectionsPerHost replies per host key and
 * queues the rest per host in order. Each reply's bytes go straight into a hidden temporary file
 * beside the destination; when the reply finishes, its outcome becomes a URLError and the
 * completion is posted to the delegate queue, followed by eventsDelivered once the outstanding
 * count reaches zero. A Watch per transfer, polled by the main thread's scheduler, times out a
 * transfer that has had no bytes for the request timeout, reaching Transfers through the
 * mutex-guarded Link only while the session exists. The destructor clears the link, runs shutDown
 * on the transfers' thread and waits for it, then stops the thread.
 */
#include "library/downloads/DownloadManager2Session.h"

#include "library/downloads/DownloadManager2Task.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <unistd.h>

QS_DEFINE_LOGGING(DownloadManager2Session, 7)

namespace {

// What the main-thread timeout check shares with a running transfer.
struct Watch
{
    // The running_ key the timeout is posted back with.
    quint64 taskIdentifier = 0;
    // Monotonic ms of the last non-empty read: written on the transfers' thread, read by the
    // main-thread check, hence atomic.
    std::atomic<qint64> lastActivityMs{0};
    // Set by onFinished so that a pending check neither reschedules itself nor posts a timeout.
    std::atomic<bool> done{false};
};

QString hostKey(const QUrl &url)
{
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    return url.scheme() + QLatin1String("://") + url.host().toLower() + QLatin1Char(':') +
           QString::number(url.port(defaultPort));
}

// Maps Qt's network errors to URLError codes; any error not listed becomes Unknown with Qt's own
// text.
URLError errorForReply(const QNetworkReply *reply)
{
    switch (reply->error()) {
    case QNetworkReply::OperationCanceledError:
        return {URLError::Cancelled, QStringLiteral("cancelled")};
    case QNetworkReply::TimeoutError:
        return {URLError::TimedOut, reply->errorString()};
    case QNetworkReply::ConnectionRefusedError:
        return {URLError::CannotConnectToHost, reply->errorString()};
    case QNetworkReply::HostNotFoundError:
        return {URLError::CannotFindHost, reply->errorString()};
    case QNetworkReply::RemoteHostClosedError:
        return {URLError::NetworkConnectionLost, reply->errorString()};
    case QNetworkReply::SslHandshakeFailedError:
        return {URLError::SecureConnectionFailed, reply->errorString()};
    case QNetworkReply::ProtocolUnknownError:
        return {URLError::UnsupportedURL, reply->errorString()};
    default:
        return {URLError::Unknown, reply->errorString()};
    }
}

// Writes all of data to the file; answers 0, or the system's error number (ENOSPC, EDQUOT, EIO …).
int writeAll(int fd, const QByteArray &data)
{
    const char *next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        // An interrupted write is simply tried again; a short write moves next on and loops for
        // the rest.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        // A write of zero bytes would make no progress; it is reported as EIO so the loop cannot
        // spin.
        if (written == 0)
            return EIO;
        next += written;
        left -= written;
    }
    return 0;
}

} // namespace

// Lets the main thread's timeout checks reach the transfers while they exist.
struct DownloadManager2Session::Link
{
    // Guards transfers and every post made through it; the destructor nulls transfers under this
    // lock before shutting down, so no later check posts to it.
    QMutex lock;
    QObject *transfers = nullptr;
    std::function<void(quint64)> timeOut; // runs on the transfers' thread
};

// Everything that touches the network: lives on the session's thread.
class DownloadManager2Session::Transfers final : public QObject
{
public:
    Transfers(const Configuration &configuration, SerialQueue &delegateQueue, Completion completion,
              EventsDelivered eventsDelivered, std::weak_ptr<Link> link, std::atomic<int> &outstanding)
        : configuration_(configuration)
        , delegateQueue_(delegateQueue)
        , completion_(std::move(completion))
        , eventsDelivered_(std::move(eventsDelivered))
        , link_(std::move(link))
        , outstanding_(outstanding)
    {
    }

    void resume(const std::shared_ptr<DownloadManager2Task> &task);
    void cancel(const std::shared_ptr<DownloadManager2Task> &task);
    void cancelAll();
    void timeOut(quint64 taskIdentifier);
    void shutDown();

private:
    // Why the transfer was ended before Qt's finished signal; None leaves the outcome to the
    // reply's status and error.
    enum class Ending { None, Cancelled, TimedOut, Failed };

    struct Transfer
    {
        std::shared_ptr<DownloadManager2Task> task;
        QNetworkReply *reply = nullptr;
        QString host;
        QFile body;
        std::shared_ptr<Watch> watch;
        Ending ending = Ending::None;
        URLError failure;
        // The HTTP status is looked at once, at the first readyRead.
        bool statusChecked = false;
    };

    void start(const std::shared_ptr<DownloadManager2Task> &task, const QString &host);
    void startWaiting(const QString &host);
    void onReadyRead(quint64 id);
    void onFinished(quint64 id);
    void fail(Transfer &transfer, int code, const QString &description, int systemError = 0);
    bool openBody(Transfer &transfer);
    void complete(const std::shared_ptr<DownloadManager2Task> &task, const QString &bodyFile, const URLError &error);
    void armTimeout(const std::shared_ptr<Watch> &watch, qint64 delayMs) const;

    const Configuration configuration_;
    SerialQueue &delegateQueue_;
    const Completion completion_;
    const EventsDelivered eventsDelivered_;
    const std::weak_ptr<Link> link_;
    std::atomic<int> &outstanding_;
    QNetworkAccessManager *manager_ = nullptr;
    // Keyed by task identifier; onFinished moves the transfer out and erases it, so late signals
    // for that id find nothing.
    std::map<quint64, std::unique_ptr<Transfer>> running_;
    // Started replies per host key; waiting_ holds the tasks over that limit, oldest first.
    QHash<QString, int> active_;
    QHash<QString, std::deque<std::shared_ptr<DownloadManager2Task>>> waiting_;
    // Once set, resume and cancel do nothing and onFinished frees no slot and reports nothing.
    bool shuttingDown_ = false;
};

void DownloadManager2Session::Transfers::resume(const std::shared_ptr<DownloadManager2Task> &task)
{
    // Only a suspended task starts, so a second resume of the same task is ignored and
    // outstanding_ counts each task once.
    if (shuttingDown_ || task->state() != DownloadManager2Task::State::Suspended)
        return;
    task->setState(DownloadManager2Task::State::Running);
    ++outstanding_;
    const QString host = hostKey(task->url());
    // With a limit of 2, the third request to one host waits in waiting_ until a reply for that
    // host finishes.
    if (active_.value(host) < configuration_.maximumConnectionsPerHost)
        start(task, host);
    else
        waiting_[host].push_back(task);
}

void DownloadManager2Session::Transfers::start(const std::shared_ptr<DownloadManager2Task> &task,
                                               const QString &host)
{
    // Made on first use, on this thread, with Transfers as parent so it lives and dies with it.
    if (!manager_) {
        manager_ = new QNetworkAccessManager(this);
        manager_->setProxy(QNetworkProxy::NoProxy); // helpers are on the local network
        manager_->setCache(nullptr);
    }
    QNetworkRequest request(task->url());
    // Every request goes to the network, stores nothing in a cache and uses HTTP/1.1.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    auto transfer = std::make_unique<Transfer>();
    transfer->task = task;
    transfer->host = host;
    transfer->watch = std::make_shared<Watch>();
    transfer->watch->taskIdentifier = task->taskIdentifier();
    // The idle deadline counts from the start of the request.
    transfer->watch->lastActivityMs = Clock::current().monotonicMs();
    ++active_[host];

    const quint64 id = task->taskIdentifier();
    transfer->reply = manager_->get(request);
    // The handlers capture only the id, so a signal arriving after the transfer left running_ is
    // ignored.
    connect(transfer->reply, &QNetworkReply::readyRead, this, [this, id] { onReadyRead(id); });
    connect(transfer->reply, &QNetworkReply::finished, this, [this, id] { onFinished(id); });
    armTimeout(transfer->watch, configuration_.timeoutIntervalForRequestMs);
    running_.emplace(id, std::move(transfer));
}

void DownloadManager2Session::Transfers::startWaiting(const QString &host)
{
    auto it = waiting_.find(host);
    // Starts waiting tasks in order while the host stays under its limit; a queue left empty is
    // removed.
    while (it != waiting_.end() && !it->empty() && active_.value(host) < configuration_.maximumConnectionsPerHost) {
        const std::shared_ptr<DownloadManager2Task> next = it->front();
        it->pop_front();
        start(next, host);
        it = waiting_.find(host);
    }
    if (it != waiting_.end() && it->empty())
        waiting_.erase(it);
}

// Checked on the main thread, where the scheduler runs; the transfer's bytes move the deadline.
void DownloadManager2Session::Transfers::armTimeout(const std::shared_ptr<Watch> &watch, qint64 delayMs) const
{
    const qint64 timeoutMs = configuration_.timeoutIntervalForRequestMs;
    std::weak_ptr<Link> link = link_;
    auto check = std::make_shared<std::function<void()>>();
    *check = [link, watch, timeoutMs, weakCheck = std::weak_ptr<std::function<void()>>(check)] {
        if (watch->done)
            return;
        const qint64 idleMs = Clock::current().monotonicMs() - watch->lastActivityMs;
        if (idleMs < timeoutMs) {
            if (auto again = weakCheck.lock())
                Scheduler::current().schedule(timeoutMs - idleMs, [again] { (*again)(); });
            return;
        }
        // The session has gone: nothing to time out.
        const std::shared_ptr<Link> strong = link.lock();
        if (!strong)
            return;
        // Held while posting, so the destructor cannot clear transfers between the test and the
        // post.
        QMutexLocker locker(&strong->lock);
        if (strong->transfers)
            QMetaObject::invokeMethod(
                strong->transfers, [timeOut = strong->timeOut, id = watch->taskIdentifier] { timeOut(id); },
                Qt::QueuedConnection);
    };
    Scheduler::current().schedule(delayMs, [check] { (*check)(); });
}

void DownloadManager2Session::Transfers::onReadyRead(quint64 id)
{
    const auto it = running_.find(id);
    if (it == running_.end())
        return;
    Transfer &transfer = *it->second;
    if (transfer.ending != Ending::None) {
        // Once the transfer is ending, whatever still arrives is read and dropped, never written.
        transfer.reply->readAll(); // an error page being read to its end
        return;
    }
    if (!transfer.statusChecked) {
        const int status = transfer.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A status outside 200–299, such as 404, ends it with BadServerResponse "HTTP status 404";
        // no status reads as 0 and also fails here.
        if (status < 200 || status > 299) {
            // Not aborted: Qt reports the error status itself and may not be told twice. The page
            // is read and dropped.
            transfer.ending = Ending::Failed;
            transfer.failure = URLError{BadServerResponse, qsFormat("HTTP status %d", status)};
            transfer.reply->readAll();
            return;
        }
        transfer.statusChecked = true;
    }
    const QByteArray data = transfer.reply->readAll();
    // An empty read neither moves the deadline nor opens a file.
    if (data.isEmpty())
        return;
    transfer.watch->lastActivityMs = Clock::current().monotonicMs();
    // The body file is made at the first byte, so a reply without one leaves no file and an empty
    // bodyFile.
    if (!transfer.body.isOpen() && !openBody(transfer))
        return;
    // fail aborts the reply; onFinished then removes the partial file.
    if (const int systemError = writeAll(transfer.body.handle(), data)) {
        fail(transfer, CannotWriteToFile,
             qsFormat("cannot write %@: %@", transfer.body.fileName(), qt_error_string(systemError)), systemError);
        return;
    }
    transfer.task->addBytesReceived(data.size());
}

// A hidden file beside the destination, so placing it is a rename within one folder. The folder
// is never made here: a copy whose folder went away gets no files. Made and written with the
// system's own calls, whose error numbers tell a full disk from a folder that refuses files.
bool DownloadManager2Session::Transfers::openBody(Transfer &transfer)
{
    // For a bodyPath "/docs/copy/seg1.ts" the template is "/docs/copy/.seg1.ts.XXXXXX.part";
    // mkostemps fills the six X and keeps the five-character ".part" suffix.
    const QFileInfo destination(transfer.task->bodyPath());
    QByteArray path = QFile::encodeName(destination.absolutePath() + QLatin1String("/.") + destination.fileName() +
                                        QLatin1String(".XXXXXX.part"));
    const int made = ::mkostemps(path.data(), int(std::strlen(".part")), O_CLOEXEC);
    if (made < 0) {
        const int systemError = errno;
        fail(transfer, CannotCreateFile,
             qsFormat("cannot create a file beside %@: %@", destination.filePath(), qt_error_string(systemError)),
             systemError);
        return false;
    }
    ::close(made);
    transfer.body.setFileName(QFile::decodeName(path));
    // Unbuffered: every byte goes straight to writeAll(), nothing waits in a buffer of Qt's.
    if (!transfer.body.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // onFinished removes only an open body, so a file made but not opened is removed here.
        QFile::remove(transfer.body.fileName());
        fail(transfer, CannotCreateFile,
             qsFormat("cannot open %@: %@", transfer.body.fileName(), transfer.body.errorString()));
        return false;
    }
    return true;
}

void DownloadManager2Session::Transfers::fail(Transfer &transfer, int code, const QString &description,
                                             int systemError)
{
    // Set before abort so that onFinished reports this failure rather than Qt's cancellation.
    transfer.ending = Ending::Failed;
    transfer.failure = URLError{code, description, systemError};
    transfer.reply->abort(); // finishes the reply at once
}

void DownloadManager2Session::Transfers::onFinished(quint64 id)
{
    const auto it = running_.find(id);
    if (it == running_.end())
        return;
    // Taken out of running_ first, so a later timeout or read for this id finds nothing.
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    running_.erase(it);
    transfer->watch->done = true;
    QNetworkReply *reply = transfer->reply;
    // Its own signal is still being delivered, so the reply is deleted later, not now.
    reply->disconnect(this);
    reply->deleteLater();

    URLError error;
    switch (transfer->ending) {
    case Ending::Cancelled:
        error = {URLError::Cancelled, QStringLiteral("cancelled")};
        break;
    case Ending::TimedOut:
        error = {URLError::TimedOut, QStringLiteral("The request timed out.")};
        break;
    case Ending::Failed:
        error = transfer->failure;
        break;
    case Ending::None: {
        // A non-2xx status wins over Qt's error, so a 500 reply reads "HTTP status 500"; a reply
        // with no error and no status also fails.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
            error = {BadServerResponse, qsFormat("HTTP status %d", status.toInt())};
        else if (reply->error() != QNetworkReply::NoError)
            error = errorForReply(reply);
        else if (!status.isValid())
            error = {BadServerResponse, QStringLiteral("no HTTP status")};
        break;
    }
    }

    QString bodyFile;
    if (transfer->body.isOpen()) {
        // A failed flush or a file error turns a success into CannotWriteToFile; on any error the
        // partial file is removed, so bodyFile is set only for a good file.
        const bool flushed = transfer->body.flush();
        transfer->body.close();
        if (!error.isError() && (!flushed || transfer->body.error() != QFileDevice::NoError))
            error = {CannotWriteToFile, qsFormat("cannot write %@: %@", transfer->body.fileName(),
                                                 transfer->body.errorString())};
        if (error.isError())
            transfer->body.remove();
        else
            bodyFile = transfer->body.fileName();
    }

    if (!shuttingDown_) {
        // The slot is freed and the next waiting task for the host started before this one is
        // reported.
        --active_[transfer->host];
        startWaiting(transfer->host);
        complete(transfer->task, bodyFile, error);
    }
}

void DownloadManager2Session::Transfers::complete(const std::shared_ptr<DownloadManager2Task> &task,
                                                  const QString &bodyFile, const URLError &error)
{
    // Only a resumed task counts down outstanding_; a task cancelled before its resume is reported
    // without touching the count.
    const bool wasOutstanding = task->state() == DownloadManager2Task::State::Running;
    task->setState(DownloadManager2Task::State::Completed);
    if (error.isError())
        QSLogVerbose("transfer of %@ ended: %@ (%d)", task->url().toString(), error.description, error.code);
    // Posted before eventsDelivered on the same serial queue, so the last completion runs before
    // the handler.
    delegateQueue_.async([completion = completion_, task, bodyFile, error] { completion(task, bodyFile, error); });
    if (wasOutstanding && --outstanding_ == 0 && eventsDelivered_)
        delegateQueue_.async(eventsDelivered_);
}

void DownloadManager2Session::Transfers::cancel(const std::shared_ptr<DownloadManager2Task> &task)
{
    // A running transfer is aborted and keeps any earlier ending; a waiting or never-resumed task
    // is reported cancelled at once, with no request sent.
    if (shuttingDown_ || task->state() == DownloadManager2Task::State::Completed)
        return;
    const auto it = running_.find(task->taskIdentifier());
    if (it != running_.end()) {
        if (it->second->ending == Ending::None) {
            it->second->ending = Ending::Cancelled;
            it->second->reply->abort();
        }
        return;
    }
    const QString host = hostKey(task->url());
    auto waiting = waiting_.find(host);
    if (waiting != waiting_.end()) {
        std::erase(*waiting, task);
        if (waiting->empty())
            waiting_.erase(waiting);
    }
    complete(task, QString(), URLError{URLError::Cancelled, QStringLiteral("cancelled")});
}

void DownloadManager2Session::Transfers::cancelAll()
{
    // Gathered first, since cancelling changes waiting_ and ending a running transfer erases it
    // from running_.
    QList<std::shared_ptr<DownloadManager2Task>> tasks;
    for (const auto &queue : std::as_const(waiting_))
        for (const auto &task : queue)
            tasks.append(task);
    for (const auto &[id, transfer] : running_)
        tasks.append(transfer->task);
    for (const auto &task : std::as_const(tasks))
        cancel(task);
}

void DownloadManager2Session::Transfers::timeOut(quint64 taskIdentifier)
{
    const auto it = running_.find(taskIdentifier);
    if (it == running_.end())
        return;
    Transfer &transfer = *it->second;
    QSLogWarn("no data for %lld ms from %@ - giving up", configuration_.timeoutIntervalForRequestMs,
              transfer.task->url().toString());
    // Only a transfer not yet ending becomes TimedOut; a failure keeps its own error.
    switch (transfer.ending) {
    case Ending::None:
        transfer.ending = Ending::TimedOut;
        break;
    case Ending::Failed:
        break; // an error page still coming: ended, its error kept
    case Ending::Cancelled:
    case Ending::TimedOut:
        return; // already ending
    }
    transfer.reply->abort();
}

void DownloadManager2Session::Transfers::shutDown()
{
    // Set first, so the finishes caused by the aborts below report nothing.
    shuttingDown_ = true;
    waiting_.clear();
    // Replies are gathered first, since an abort can end a transfer and erase it from running_.
    std::vector<QNetworkReply *> replies;
    for (const auto &[id, transfer] : running_) {
        transfer->ending = Ending::Cancelled;
        replies.push_back(transfer->reply);
    }
    for (QNetworkReply *reply : replies)
        reply->abort();
    delete manager_;
    manager_ = nullptr;
}

// ---- the session

DownloadManager2Session::DownloadManager2Session(const Configuration &configuration, SerialQueue &delegateQueue,
                                                 Completion completion, EventsDelivered eventsDelivered)
    : configuration_(configuration)
    , link_(std::make_shared<Link>())
{
    // Transfers is made here, moved to the thread before it starts, and the link filled before any
    // timeout check can run.
    thread_.setObjectName(QStringLiteral("DownloadManager2Session"));
    transfers_ = new Transfers(configuration_, delegateQueue, std::move(completion), std::move(eventsDelivered), link_,
                               outstanding_);
    transfers_->moveToThread(&thread_);
    // The thread's end deletes Transfers on that thread.
    QObject::connect(&thread_, &QThread::finished, transfers_, &QObject::deleteLater);
    link_->transfers = transfers_;
    // Called only through a queued post on the transfers' thread, made while the link still names
    // them.
    link_->timeOut = [transfers = transfers_](quint64 id) { transfers->timeOut(id); };
    thread_.start();
}

DownloadManager2Session::~DownloadManager2Session()
{
    {
        // Cleared first: no timeout check posts to Transfers once shut down.
        QMutexLocker locker(&link_->lock);
        link_->transfers = nullptr;
    }
    // Waits until shutDown has run on the session's thread, so this must not run on that thread.
    QMetaObject::invokeMethod(transfers_, [transfers = transfers_] { transfers->shutDown(); },
                              Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

std::shared_ptr<DownloadManager2Task> DownloadManager2Session::downloadTask(const QString &source, const QUrl &url,
                                                                            const QString &bodyPath)
{
    // An invalid address or an empty path gives no task; otherwise each task gets the next
    // identifier, and nothing is sent until resume.
    if (!url.isValid() || bodyPath.isEmpty())
        return nullptr;
    return std::make_shared<DownloadManager2Task>(nextTaskIdentifier_++, source, url, bodyPath);
}

void DownloadManager2Session::resume(const std::shared_ptr<DownloadManager2Task> &task)
{
    // Posted in call order, so a cancel posted after a resume finds the task started or waiting.
    if (task)
        QMetaObject::invokeMethod(transfers_, [transfers = transfers_, task] { transfers->resume(task); },
                                  Qt::QueuedConnection);
}

void DownloadManager2Session::cancel(const std::shared_ptr<DownloadManager2Task> &task)
{
    if (task)
        QMetaObject::invokeMethod(transfers_, [transfers = transfers_, task] { transfers->cancel(task); },
                                  Qt::QueuedConnection);
}

void DownloadManager2Session::cancelAllTasks()
{
    // Runs cancelAll on the transfers' thread; each cancelled task is reported through complete.
    QMetaObject::invokeMethod(transfers_, [transfers = transfers_] { transfers->cancelAll(); }, Qt::QueuedConnection);
}

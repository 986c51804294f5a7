/*
 * Runs one GET through a shared QNetworkAccessManager. holderSendAsynchronousRequest creates the
 * object and calls start on the main thread. start either refuses the URL through a queued fail,
 * or sends the GET and wires the reply's signals to didReceiveResponse, didReceiveData and
 * didFinishLoading, each of which restarts the inactivity timer. A timeout or cancel marks ending_
 * and aborts the reply, and didFinishLoading turns that mark into the error. Every path ends in
 * finish, which ending_ lets run only once: it stops the timer, detaches the reply, schedules
 * deletion and calls the handler.
 */
#include "helperlink/NSURLConnectionManager.h"

#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <utility>

QS_DEFINE_LOGGING(NSURLConnectionManager, 7)

namespace {
// One network manager for these requests, on the main thread. They carry no credentials, so a
// shared one cannot answer a challenge with the wrong password.
QNetworkAccessManager &network()
{
    // Created on first use and parented to the application. The QPointer turns null if the
    // application deletes the manager, so a later call makes a new one instead of using a dangling
    // pointer.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// Network errors not listed here map to URLError::Unknown.
URLError::Code codeFor(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return URLError::CannotConnectToHost;
    case QNetworkReply::HostNotFoundError:
        return URLError::CannotFindHost;
    case QNetworkReply::RemoteHostClosedError:
        return URLError::NetworkConnectionLost;
    case QNetworkReply::TimeoutError:
        return URLError::TimedOut;
    case QNetworkReply::OperationCanceledError:
        return URLError::Cancelled;
    case QNetworkReply::SslHandshakeFailedError:
        return URLError::SecureConnectionFailed;
    case QNetworkReply::ProtocolUnknownError:
        return URLError::UnsupportedURL;
    default:
        return URLError::Unknown;
    }
}
} // namespace

NSURLConnectionManager::NSURLConnectionManager(CompletionHandler handler, qint64 timeoutMs)
    : handler_(std::move(handler))
    , timeoutMs_(timeoutMs)
{
}

QPointer<NSURLConnectionManager> NSURLConnectionManager::holderSendAsynchronousRequest(
    const QNetworkRequest &request, CompletionHandler handler, qint64 timeoutMs)
{
    // A QPointer is returned, so holders see null once the ended connection has been deleted.
    QPointer<NSURLConnectionManager> connection;
    runOnMainAndWait([&] {
        connection = new NSURLConnectionManager(std::move(handler), timeoutMs);
        connection->start(request);
    });
    return connection;
}

void NSURLConnectionManager::start(const QNetworkRequest &request)
{
    const QUrl url = request.url();
    const QString scheme = url.scheme().toLower();
    // Refused requests end later, as sent ones do: never before the sender has the connection.
    const auto refuse = [this](int code, const QString &description) {
        runOnMain([self = QPointer<NSURLConnectionManager>(this), code, description] {
            if (self)
                self->fail(code, description);
        });
    };
    if (!url.isValid() || url.isEmpty()) {
        refuse(URLError::BadURL, QStringLiteral("bad URL"));
        return;
    }
    // Only web requests: never a local file or resource.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        refuse(URLError::UnsupportedURL, QStringLiteral("unsupported URL"));
        return;
    }
    if (url.host().isEmpty()) {
        refuse(URLError::BadURL, QStringLiteral("bad URL"));
        return;
    }
    // The request is copied so the redirect policy can be set; NoLessSafeRedirectPolicy follows
    // redirects except from https to http. The caller's other headers are kept.
    QNetworkRequest get(request);
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = network().get(get);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &NSURLConnectionManager::didReceiveResponse);
    connect(reply_, &QNetworkReply::readyRead, this, &NSURLConnectionManager::didReceiveData);
    connect(reply_, &QNetworkReply::finished, this, &NSURLConnectionManager::didFinishLoading);
    // The timer starts as soon as the request is sent, so a server that never answers still times
    // out after timeoutMs.
    restartTimeout();
}

void NSURLConnectionManager::didReceiveResponse()
{
    restartTimeout();
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without an HTTP status there is no answer yet, and response_ is left as it was.
    if (!status.isValid())
        return;
    response_.url = reply_->url();
    response_.statusCode = status.toInt();
    const QString contentType = reply_->header(QNetworkRequest::ContentTypeHeader).toString();
    // For example "text/html; charset=utf-8" becomes "text/html".
    response_.mimeType = contentType.section(QLatin1Char(';'), 0, 0).trimmed();
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // -1 means the server sent no Content-Length.
    response_.expectedContentLength = length.isValid() ? length.toLongLong() : -1;
    response_.allHeaderFields = reply_->rawHeaderPairs();
    // Statuses of 300 and above are only logged; they never turn into an error here.
    if (response_.statusCode >= 300)
        QSLogInfo("download status %ld", long(response_.statusCode));
}

void NSURLConnectionManager::didReceiveData()
{
    restartTimeout();
    // Body chunks are appended in order of arrival, so the whole body is held in memory until the
    // end.
    data_.append(reply_->readAll());
}

void NSURLConnectionManager::didFinishLoading()
{
    // The reply is copied into a plain pointer and deleteLater is used, so it stays readable for
    // the rest of this method.
    QNetworkReply *reply = reply_;
    reply->deleteLater();
    // A connection that has already ended ignores the late finish; the reply is still deleted.
    if (ending_ == Ending::Finished)
        return;
    // A reply that finished without a metaDataChanged signal gets one more chance to record its
    // status and headers here.
    if (!response_.isValid())
        didReceiveResponse();
    if (reply->isOpen()) // an aborted reply is closed
        data_.append(reply->readAll());
    const QNetworkReply::NetworkError error = reply->error();
    // The ending_ mark is checked before the reply's own error, because abort gives the same error
    // for both a timeout and a cancel.
    if (ending_ == Ending::TimedOut)
        fail(URLError::TimedOut, QStringLiteral("The request timed out."));
    else if (ending_ == Ending::Cancelled)
        fail(URLError::Cancelled, QStringLiteral("cancelled"));
    // An answer with any status is not a failure, unless the transfer broke off.
    else if (error != QNetworkReply::NoError
             && !(response_.isValid() && error >= QNetworkReply::ContentAccessDenied
                  && error != QNetworkReply::ProtocolFailure))
        fail(codeFor(error), reply->errorString());
    else
        finish();
}

void NSURLConnectionManager::cancel()
{
    // Nothing happens after the end, or while a timeout's abort is still under way.
    if (ending_ != Ending::Running)
        return;
    // With no reply yet, this is a refused request still waiting for its queued fail. It ends here
    // as cancelled, and the queued fail later finds it already finished.
    if (!reply_) {
        fail(URLError::Cancelled, QStringLiteral("cancelled"));
        return;
    }
    ending_ = Ending::Cancelled;
    reply_->abort(); // finishes the reply at once
}

void NSURLConnectionManager::restartTimeout()
{
    // Only one timeout task is pending at a time: each sign of activity replaces the earlier one.
    Scheduler &scheduler = Scheduler::current();
    if (timeoutTask_ != 0)
        scheduler.cancel(timeoutTask_);
    timeoutTask_ = scheduler.schedule(
        timeoutMs_,
        [this] {
            // The id is cleared first, so finish does not cancel a task that has already run.
            timeoutTask_ = 0;
            // A request that has already ended, or was never sent, is not aborted.
            if (ending_ != Ending::Running || !reply_)
                return;
            ending_ = Ending::TimedOut;
            reply_->abort();
        },
        this);
}

void NSURLConnectionManager::fail(int code, const QString &description)
{
    // The first outcome wins: a later fail cannot replace the error or call the handler again.
    if (ending_ == Ending::Finished)
        return;
    error_ = URLError{code, description};
    finish();
}

void NSURLConnectionManager::finish()
{
    if (ending_ == Ending::Finished)
        return;
    // Finished is set before the handler runs, so a cancel or fail made from inside the handler
    // does nothing.
    ending_ = Ending::Finished;
    if (timeoutTask_ != 0) {
        Scheduler::current().cancel(timeoutTask_);
        timeoutTask_ = 0;
    }
    // The reply is detached so its remaining signals, such as those from an abort, no longer reach
    // this object.
    if (reply_)
        reply_->disconnect(this);
    // The handler is taken out of the object, so it can run at most once and this object no longer
    // holds its captures.
    const CompletionHandler handler = std::exchange(handler_, nullptr);
    // Deletion is only scheduled, so the object and its references stay valid while the handler
    // runs; after that, QPointer holders see null.
    deleteLater();
    if (handler)
        handler(response_, data_, error_);
}

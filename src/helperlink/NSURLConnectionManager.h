#pragma once

#include "helperlink/URLError.h"
#include "helperlink/URLResponse.h"
#include "platform/Logger.h"
#include "platform/Scheduler.h"

#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <functional>

class QNetworkReply;

// One request in flight: collects the response, the body and the failure, and hands them to its
// completion closure once, on the main thread, when the request ends (answered, failed, timed out
// or cancelled); then it deletes itself. Any HTTP status is an answer: error stays None.
// A timeout (no news from the server for timeoutMs) ends with URLError::TimedOut, a cancel with
// URLError::Cancelled. Only http and https are sent; redirects are followed, except from https
// to http. Lives on the main thread.
class NSURLConnectionManager : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    using CompletionHandler = std::function<void(const URLResponse &response, const QByteArray &data,
                                                 const URLError &error)>;
    static constexpr qint64 DefaultTimeoutMs = 60000;

    // Starts the request and answers the connection, which can cancel it until it ends.
    // Callable from any thread.
    static QPointer<NSURLConnectionManager> holderSendAsynchronousRequest(const QNetworkRequest &request,
                                                                          CompletionHandler handler,
                                                                          qint64 timeoutMs = DefaultTimeoutMs);

    // Ends the request with URLError::Cancelled: the closure runs before this returns. Nothing
    // once the request has ended. Main thread.
    void cancel();

    URLResponse response() const { return response_; }
    QByteArray data() const { return data_; }
    URLError error() const { return error_; }

private:
    NSURLConnectionManager(CompletionHandler handler, qint64 timeoutMs);
    void start(const QNetworkRequest &request);
    void didReceiveResponse();
    void didReceiveData();
    void didFinishLoading();
    void restartTimeout();
    void fail(int code, const QString &description);
    void finish();

    CompletionHandler handler_;
    QByteArray data_;
    URLError error_;
    URLResponse response_;
    QPointer<QNetworkReply> reply_;
    const qint64 timeoutMs_;
    Scheduler::TaskId timeoutTask_ = 0;
    enum class Ending { Running, TimedOut, Cancelled, Finished };
    Ending ending_ = Ending::Running;
};

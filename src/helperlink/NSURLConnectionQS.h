#pragma once

#include "helperlink/NSURLConnectionManager.h"

#include <QPointer>
#include <QThreadPool>
#include <functional>

// One-shot asynchronous GET requests whose completion closure runs on a chosen queue.
namespace NSURLConnectionQS {

using CompletionHandler = NSURLConnectionManager::CompletionHandler;
// Where a completion closure runs: the queue is given the closure to run.
using Queue = std::function<void(std::function<void()>)>;

// The main thread, always later than the call that hands the closure over.
Queue mainQueue();
// A thread of the pool.
Queue operationQueue(QThreadPool &pool);

// A plain GET of the URL text; the closure runs on the queue with the response, the body and the
// error. Any HTTP status is an answer (error None): callers read response.statusCode. Errors come
// only without an answer: a URL text that is not an http(s) URL, no connection, a timeout
// (URLError::TimedOut) or a cancel through the returned connection (URLError::Cancelled).
// Callable from any thread.
QPointer<NSURLConnectionManager> sendAsynchronousUrlString(const QString &urlString, Queue queue,
                                                           CompletionHandler handler);
// The same for a request of the caller's making (its headers kept; always a GET).
QPointer<NSURLConnectionManager> sendAsynchronousRequest(const QNetworkRequest &request, Queue queue,
                                                         CompletionHandler handler,
                                                         qint64 timeoutMs = NSURLConnectionManager::DefaultTimeoutMs);

} // namespace NSURLConnectionQS

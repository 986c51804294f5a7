/*
 * Wraps NSURLConnectionManager so that its completion runs on a queue the caller chooses. The
 * manager's handler, run on the main thread, copies the response, data and error into a closure
 * and hands it to the queue. mainQueue and operationQueue are the two ready-made queues.
 */
#include "helperlink/NSURLConnectionQS.h"

#include "platform/MainThread.h"

namespace NSURLConnectionQS {

Queue mainQueue()
{
    return [](std::function<void()> work) { runOnMain(std::move(work)); };
}

Queue operationQueue(QThreadPool &pool)
{
    // The pool is captured by reference, so it must outlive every request that uses this queue.
    return [&pool](std::function<void()> work) { pool.start(std::move(work)); };
}

QPointer<NSURLConnectionManager> sendAsynchronousUrlString(const QString &urlString, Queue queue,
                                                           CompletionHandler handler)
{
    // In strict mode, text with invalid characters gives an invalid QUrl, which start refuses as a
    // bad URL.
    return sendAsynchronousRequest(QNetworkRequest(QUrl(urlString, QUrl::StrictMode)), std::move(queue),
                                   std::move(handler));
}

QPointer<NSURLConnectionManager> sendAsynchronousRequest(const QNetworkRequest &request, Queue queue,
                                                         CompletionHandler handler, qint64 timeoutMs)
{
    return NSURLConnectionManager::holderSendAsynchronousRequest(
        request,
        [queue = std::move(queue), handler = std::move(handler)](const URLResponse &response, const QByteArray &data,
                                                                 const URLError &error) {
            // The response, data and error are copied into the closure, because the manager's
            // references only last for its own callback.
            queue([handler, response, data, error] { handler(response, data, error); });
        },
        timeoutMs);
}

} // namespace NSURLConnectionQS

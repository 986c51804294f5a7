/*
 * Queues HelperRequests per host key and lets at most MaxPerHost of them run per host, over one
 * shared QNetworkAccessManager. enqueue() appends a request and tries to start it; startWaiting()
 * sends from the front while slots are free. release(), connected to each request's done signal,
 * frees the slot and posts another startWaiting().
 */
#include "helperlink/HelperRequestManager.h"

#include "helperlink/HelperRequest.h"

#include <QNetworkAccessManager>

HelperRequestManager &HelperRequestManager::sharedManager()
{
    // Lives as long as the process: requests may finish while statics are torn down.
    static HelperRequestManager *manager = new HelperRequestManager;
    return *manager;
}

HelperRequestManager::HelperRequestManager()
    : network_(new QNetworkAccessManager(this))
{
    // Replies are deleted by the requests themselves with deleteLater(), so the manager must not
    // delete them too.
    network_->setAutoDeleteReplies(false);
}

void HelperRequestManager::enqueue(HelperRequest *request)
{
    // UniqueConnection keeps a request queued a second time from calling release() twice per done.
    connect(request, &HelperRequest::done, this, &HelperRequestManager::release, Qt::UniqueConnection);
    const QString key = request->hostKey();
    waiting_[key].append(request);
    startWaiting(key);
}

bool HelperRequestManager::remove(HelperRequest *request)
{
    auto it = waiting_.find(request->hostKey());
    if (it == waiting_.end())
        return false;
    return it->removeAll(request) > 0;
}

void HelperRequestManager::noteChallenges(const QString &hostKey, const QList<QByteArray> &challenges)
{
    // An empty list never overwrites the noted challenges, and an unchanged list keeps its nonce
    // count running; a new list resets the count, so the next answer sends nc 1.
    if (challenges.isEmpty() || challenges_.value(hostKey) == challenges)
        return;
    challenges_.insert(hostKey, challenges);
    nonceCounts_.insert(hostKey, 0);
}

void HelperRequestManager::startWaiting(const QString &hostKey)
{
    auto &queue = waiting_[hostKey];
    while (running_.value(hostKey) < MaxPerHost && !queue.isEmpty()) {
        QPointer<HelperRequest> request = queue.takeFirst();
        // Deleted or already finished requests are dropped without taking a slot.
        if (!request || request->isFinished())
            continue;
        running_[hostKey] += 1;
        // Marks the slot holders, so release() decrements only for requests that were actually
        // sent.
        request->setProperty("qs_running", true);
        request->send(network_);
    }
}

void HelperRequestManager::release(HelperRequest *request)
{
    const QString key = request->hostKey();
    if (request->property("qs_running").toBool()) {
        request->setProperty("qs_running", false);
        running_[key] -= 1;
    }
    // Started from the event loop: the finished request's closures may still be on the stack.
    QMetaObject::invokeMethod(this, [this, key] { startWaiting(key); }, Qt::QueuedConnection);
}

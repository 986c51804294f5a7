#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class HelperRequest;
class QNetworkAccessManager;

// Sends helper requests, at most two at a time per host (the rest wait in order), over one
// network manager that never holds credentials: every request answers its own challenge.
// Main thread only.
class HelperRequestManager final : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxPerHost = 2;

    static HelperRequestManager &sharedManager();

    void enqueue(HelperRequest *request);
    // Takes a waiting request out of its queue; false when it was not waiting.
    bool remove(HelperRequest *request);
    // Frees the request's slot (when it had one) and starts the next waiting request.
    void release(HelperRequest *request);
    int runningCount(const QString &hostKey) const { return running_.value(hostKey); }

    // The last WWW-Authenticate values a host sent (never any credentials), so that later
    // requests can answer them up front, each from its own digest, instead of first being refused.
    void noteChallenges(const QString &hostKey, const QList<QByteArray> &challenges);
    QList<QByteArray> challengesFor(const QString &hostKey) const { return challenges_.value(hostKey); }
    // The Digest nonce count for the next answer to the host's noted challenge.
    quint32 nextNonceCount(const QString &hostKey) { return ++nonceCounts_[hostKey]; }

private:
    HelperRequestManager();
    void startWaiting(const QString &hostKey);

    QNetworkAccessManager *network_ = nullptr;
    QHash<QString, QList<QPointer<HelperRequest>>> waiting_;
    QHash<QString, int> running_;
    QHash<QString, QList<QByteArray>> challenges_;
    QHash<QString, quint32> nonceCounts_;
};

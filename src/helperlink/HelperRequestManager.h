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

private:
    HelperRequestManager();
    void startWaiting(const QString &hostKey);

    QNetworkAccessManager *network_ = nullptr;
    QHash<QString, QList<QPointer<HelperRequest>>> waiting_;
    QHash<QString, int> running_;
};

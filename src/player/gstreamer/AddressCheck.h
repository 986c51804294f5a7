#pragma once

#include "platform/Logger.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Asks a movie's address once more, as the player did, to learn why the movie failed: whether
// the server answers at all, and with which HTTP status. Only the head of the answer is waited
// for; an answer that has not begun within timeoutMs (on the current Scheduler) counts as none.
// Reports once through its closure and then deletes itself; destroying it first reports nothing.
// Main thread only.
class AddressCheck final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static constexpr qint64 timeoutMs = 10000;

    struct Answer
    {
        bool answered = false;
        // The HTTP status answered; 0 without an answer (or without a status in it).
        int httpStatus = 0;
    };
    using Done = std::function<void(const Answer &answer)>;

    // Starts at once.
    AddressCheck(const QUrl &url, Done done, QObject *parent = nullptr);
    ~AddressCheck() override;

private:
    void read();
    void finish(const Answer &answer);

    const QUrl url_;
    Done done_;
    QNetworkAccessManager *network_;
    QPointer<QNetworkReply> reply_;
    Scheduler::TaskId timeout_ = 0;
};

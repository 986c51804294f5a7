#pragma once

#include "platform/Guarded.h"

#include <QString>
#include <QUrl>
#include <atomic>

// One file transfer of the download session: made suspended, started by the session's resume(),
// ended by its completion (which cancel() brings about early). The description travels with it:
// the destination of its body relative to the local movie folder. Thread-safe.
class DownloadManager2Task
{
public:
    enum class State { Suspended, Running, Completed };

    // source: the address text the task was asked for; bodyPath: where its body is to be placed
    // (the session writes beside it).
    DownloadManager2Task(quint64 taskIdentifier, const QString &source, const QUrl &url, const QString &bodyPath);

    quint64 taskIdentifier() const { return taskIdentifier_; }
    const QString &originalSource() const { return source_; }
    const QUrl &url() const { return url_; }
    const QString &bodyPath() const { return bodyPath_; }

    // Set on the manager's creation queue; read on its delegate queue, where a transfer cancelled
    // before its turn may end before it is set.
    QString taskDescription() const { return description_.get(); }
    void setTaskDescription(const QString &description) { description_.set(description); }

    qint64 countOfBytesReceived() const { return bytesReceived_.load(); }
    void addBytesReceived(qint64 count) { bytesReceived_ += count; }
    State state() const { return state_.load(); }
    void setState(State state) { state_.store(state); }

private:
    const quint64 taskIdentifier_;
    const QString source_;
    const QUrl url_;
    const QString bodyPath_;
    Guarded<QString> description_;
    std::atomic<qint64> bytesReceived_{0};
    std::atomic<State> state_{State::Suspended};
};

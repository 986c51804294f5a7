#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QMutex>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <atomic>

class QTcpServer;
class QTcpSocket;

// Serves the files of one folder over HTTP/1.1 on 127.0.0.1 (any free port), one request per
// connection: 200 with the file, 404 for anything else (and for any path with ".."). It answers
// on a thread of its own, so a test's main thread may block (libvlc's stop waits for its input
// thread, which may be waiting for this server) without stalling it. It can fail some files with
// an error status, and stop answering altogether as a helper that was stopped does.
class FolderHttpServer final
{
public:
    explicit FolderHttpServer(const QString &folder);
    ~FolderHttpServer();

    bool isListening() const { return port_ != 0; }
    // "http://127.0.0.1:<port>/<name>".
    QUrl url(const QString &name) const;
    // Each request's User-Agent, in the order they came: who asked, where several clients share
    // the server (libvlc says "VLC/…").
    QList<QByteArray> userAgents() const;
    // The names asked for, in the order they came.
    QStringList requested() const;
    // From now on, names that match are answered with this status and no body.
    void failNames(const QRegularExpression &names, int httpStatus);
    // From now on nothing answers, as when a helper was stopped: connections under way are cut
    // and new ones refused. The port stays taken, so nothing else answers on it either.
    void stopAnswering();
    // From now on connections are taken and closed without an answer.
    void hangUp() { hangingUp_ = true; }

private:
    void answer(QTcpSocket *socket);

    const QString root_;
    QThread thread_;
    QObject *context_ = nullptr; // lives on thread_
    QHash<QTcpSocket *, QByteArray> pending_; // thread_ only
    quint16 port_ = 0;
    mutable QMutex lock_; // guards the three below
    QList<QByteArray> agents_;
    QStringList requested_;
    QList<QPair<QRegularExpression, int>> failures_;
    std::atomic<bool> hangingUp_{false};
    int refusingSocket_ = -1; // bound to the port, never listening

};

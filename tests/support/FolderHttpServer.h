#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// Serves the files of one folder over HTTP/1.1 on 127.0.0.1 (any free port), one request per
// connection: 200 with the file, 404 for anything else (and for any path with ".."). It answers
// on a thread of its own, so a test's main thread may block (libvlc's stop waits for its input
// thread, which may be waiting for this server) without stalling it.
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

private:
    void answer(QTcpSocket *socket);

    const QString root_;
    QThread thread_;
    QObject *context_ = nullptr; // lives on thread_
    QHash<QTcpSocket *, QByteArray> pending_; // thread_ only
    quint16 port_ = 0;
    mutable QMutex agentsLock_;
    QList<QByteArray> agents_;
};

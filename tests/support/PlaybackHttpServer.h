#pragma once

#include "support/RefusedPort.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// Serves the files of one folder over HTTP/1.1 on 127.0.0.1 (any free port) for playback tests,
// one request per connection; anything missing is answered 404. One file can be held back for a
// while on the current Scheduler (so a fake clock decides when it arrives), as a helper that
// falls behind would. It can stop as a helper computer that goes away does, keeping its port so
// that a connection there is refused. Runs on the thread that made it.
class PlaybackHttpServer final : public QObject
{
    Q_OBJECT
public:
    explicit PlaybackHttpServer(const QString &folder);
    ~PlaybackHttpServer() override;

    // "http://127.0.0.1:<port>/<name>".
    QUrl url(const QString &name) const;
    // Answers the first request for name only delayMs after it arrives. A client that gives up
    // waiting and asks again is answered at the same moment, and at once after it, as the late
    // file is there by then.
    void holdBack(const QString &name, qint64 delayMs);
    // The held-back file has not been answered yet.
    bool isHoldingBack() const { return heldMs_ > 0; }
    // Ends its open connections and listens no more: a connection to its port is refused from
    // now on, and the port stays held, so that no other program can take it up meanwhile.
    void stopListening();

    // The names asked for, in order.
    QStringList requested;

private:
    void answer(QTcpSocket *socket);

    QString root_;
    // Held beneath the server from before it listens: the port is never free, even once it goes.
    RefusedPort port_;
    QTcpServer *server_;
    QHash<QTcpSocket *, QByteArray> pending_;
    QString heldName_;
    qint64 heldMs_ = 0;
    bool holding_ = false;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> held_;
};

/*
 * Serves a folder over local HTTP, one request per connection. Incoming bytes collect per socket
 * in pending_ until FolderHttpReply finds a complete request name; the reply is then written and
 * the connection closed. A request for the held-back name, made while a delay is set or a hold is
 * running, is parked in held_. The first parked request starts a single Scheduler task that sends
 * every parked reply at once and clears the delay.
 */
#include "support/PlaybackHttpServer.h"

#include "platform/Scheduler.h"
#include "support/FolderHttpReply.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <utility>

PlaybackHttpServer::PlaybackHttpServer(const QString &folder)
    : root_(folder)
    , port_(RefusedPort::Sharing::WithAServer)
    , server_(new QTcpServer(this))
{
    server_->listen(QHostAddress::LocalHost, port_.port());
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = server_->nextPendingConnection()) {
            // Each socket is answered on readyRead, and its partial buffer leaves pending_ when
            // the socket is destroyed, so a client that disconnects mid-request leaves nothing
            // behind.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QObject::destroyed, this, [this, socket] { pending_.remove(socket); });
        }
    });
}

PlaybackHttpServer::~PlaybackHttpServer() = default;

QUrl PlaybackHttpServer::url(const QString &name) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port_.port()).arg(name));
}

void PlaybackHttpServer::stopListening()
{
    // Its connections go with it.
    delete std::exchange(server_, nullptr);
}

void PlaybackHttpServer::holdBack(const QString &name, qint64 delayMs)
{
    heldName_ = name;
    heldMs_ = delayMs;
}

void PlaybackHttpServer::answer(QTcpSocket *socket)
{
    QByteArray &buffer = pending_[socket];
    buffer += socket->readAll();
    const std::optional<QString> name = FolderHttpReply::requestedName(buffer);
    if (!name)
        return;
    pending_.remove(socket);
    requested.append(*name);
    const QByteArray reply = FolderHttpReply::replyFor(root_, *name);
    if (*name == heldName_ && (holding_ || heldMs_ > 0)) {
        // The QPointer lets the delayed send skip sockets deleted after their clients
        // disconnected.
        held_.append({QPointer<QTcpSocket>(socket), reply});
        if (holding_)
            return;
        holding_ = true;
        Scheduler::current().schedule(heldMs_, [this] {
            holding_ = false;
            // Zeroing the delay ends the hold, so later requests for the same name are answered at
            // once.
            heldMs_ = 0;
            for (const auto &[later, late] : std::exchange(held_, {})) {
                if (later) {
                    later->write(late);
                    later->disconnectFromHost();
                }
            }
        }, this);
        return;
    }
    socket->write(reply);
    socket->disconnectFromHost();
}

#include "support/PlaybackHttpServer.h"

#include "platform/Scheduler.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

PlaybackHttpServer::PlaybackHttpServer(const QString &folder)
    : root_(folder)
    , server_(new QTcpServer(this))
{
    server_->listen(QHostAddress::LocalHost);
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = server_->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QObject::destroyed, this, [this, socket] { pending_.remove(socket); });
        }
    });
}

PlaybackHttpServer::~PlaybackHttpServer() = default;

QUrl PlaybackHttpServer::url(const QString &name) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(server_->serverPort()).arg(name));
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
    if (!buffer.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    pending_.remove(socket);
    const QString name =
        requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]).section(QLatin1Char('?'), 0, 0).mid(1) : QString();
    requested.append(name);
    QFile file(QDir(root_).filePath(name));
    QByteArray reply;
    if (!name.isEmpty() && !name.contains(QLatin1String("..")) && file.open(QIODevice::ReadOnly)) {
        const QByteArray body = file.readAll();
        reply = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\nConnection: close\r\n\r\n" + body;
    } else {
        reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    if (name == heldName_) {
        QPointer<QTcpSocket> later(socket);
        Scheduler::current().schedule(heldMs_, [later, reply] {
            if (later) {
                later->write(reply);
                later->disconnectFromHost();
            }
        });
        return;
    }
    socket->write(reply);
    socket->disconnectFromHost();
}

#include "FolderHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

FolderHttpServer::FolderHttpServer(const QString &folder)
    : root_(folder)
{
    thread_.start();
    context_ = new QObject();
    context_->moveToThread(&thread_);
    QMetaObject::invokeMethod(
        context_,
        [this] {
            auto *server = new QTcpServer(context_);
            if (server->listen(QHostAddress::LocalHost))
                port_ = server->serverPort();
            QObject::connect(server, &QTcpServer::newConnection, context_, [this, server] {
                while (QTcpSocket *socket = server->nextPendingConnection()) {
                    QObject::connect(socket, &QTcpSocket::readyRead, context_, [this, socket] { answer(socket); });
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                    QObject::connect(socket, &QObject::destroyed, context_, [this, socket] { pending_.remove(socket); });
                }
            });
        },
        Qt::BlockingQueuedConnection);
}

FolderHttpServer::~FolderHttpServer()
{
    QMetaObject::invokeMethod(context_, [this] { delete context_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

QUrl FolderHttpServer::url(const QString &name) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(name));
}

void FolderHttpServer::answer(QTcpSocket *socket)
{
    QByteArray &buffer = pending_[socket];
    buffer += socket->readAll();
    if (!buffer.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    pending_.remove(socket);
    ++requests_;
    const QString name =
        requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]).section(QLatin1Char('?'), 0, 0).mid(1) : QString();
    QFile file(QDir(root_).filePath(name));
    QByteArray reply;
    if (!name.isEmpty() && !name.contains(QLatin1String("..")) && file.open(QIODevice::ReadOnly)) {
        const QByteArray body = file.readAll();
        reply = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\nConnection: close\r\n\r\n" + body;
    } else {
        reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    socket->write(reply);
    socket->disconnectFromHost();
}

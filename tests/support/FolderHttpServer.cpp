#include "FolderHttpServer.h"

#include "support/FolderHttpReply.h"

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

QList<QByteArray> FolderHttpServer::userAgents() const
{
    const QMutexLocker locker(&agentsLock_);
    return agents_;
}

void FolderHttpServer::answer(QTcpSocket *socket)
{
    QByteArray &buffer = pending_[socket];
    buffer += socket->readAll();
    const std::optional<QString> name = FolderHttpReply::requestedName(buffer);
    if (!name)
        return;
    {
        const QMutexLocker locker(&agentsLock_);
        agents_.append(FolderHttpReply::userAgent(buffer));
    }
    pending_.remove(socket);
    socket->write(FolderHttpReply::replyFor(root_, *name));
    socket->disconnectFromHost();
}

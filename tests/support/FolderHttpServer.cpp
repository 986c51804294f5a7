/*
 * Serves a folder over HTTP from a dedicated QThread, so the test's main thread may block while
 * requests are still answered. The constructor starts the thread and moves a context object onto
 * it. It then binds and listens there, blocking until that is done. From then on every socket,
 * slot and pending_ buffer lives on that thread. Request records and failure rules are shared with
 * the test thread under lock_. The destructor deletes the context on its own thread before
 * stopping it, which takes the server and its connections with it.
 */
#include "FolderHttpServer.h"

#include "support/FolderHttpReply.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A TCP socket on 127.0.0.1 that shares its port with others bound the same way; -1 when it
// cannot be had.
int boundSocket(quint16 port)
{
    // SOCK_CLOEXEC keeps the descriptor from being inherited by child processes.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The option is set before bind so that a second socket can bind the same loopback port while
    // neither of them listens.
    if (socket < 0 || ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0
        || ::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        if (socket >= 0)
            ::close(socket);
        return -1;
    }
    return socket;
}

quint16 portOf(int socket)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    // The port in host byte order, or 0 when the socket's name cannot be read.
    return ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &size) == 0 ? ntohs(address.sin_port) : 0;
}
} // namespace

FolderHttpServer::FolderHttpServer(const QString &folder)
    : root_(folder)
{
    // The thread is started first: the blocking invocation below needs its event loop running.
    thread_.start();
    context_ = new QObject();
    context_->moveToThread(&thread_);
    QMetaObject::invokeMethod(
        context_,
        [this] {
            // The port is bound twice before anyone listens on it: once to listen, and once by a
            // socket that never listens and so refuses connections once the listener is gone.
            const int listening = boundSocket(0);
            // The second bind is tried only after the first succeeded. If either fails, port_
            // stays 0 and isListening() answers false.
            refusingSocket_ = listening < 0 ? -1 : boundSocket(portOf(listening));
            auto *server = new QTcpServer(context_);
            // setSocketDescriptor hands the listening descriptor to QTcpServer; on failure it is
            // closed here instead.
            if (refusingSocket_ >= 0 && ::listen(listening, SOMAXCONN) == 0 && server->setSocketDescriptor(listening))
                port_ = server->serverPort();
            else if (listening >= 0)
                ::close(listening);
            QObject::connect(server, &QTcpServer::newConnection, context_, [this, server] {
                while (QTcpSocket *socket = server->nextPendingConnection()) {
                    // Every connection uses context_ as its receiver, so the slots run on the
                    // server thread.
                    QObject::connect(socket, &QTcpSocket::readyRead, context_, [this, socket] { answer(socket); });
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                    // The buffer is dropped when the socket is destroyed, which also covers a
                    // client that hangs up before sending a whole head.
                    QObject::connect(socket, &QObject::destroyed, context_, [this, socket] { pending_.remove(socket); });
                }
            });
        },
        Qt::BlockingQueuedConnection);
}

FolderHttpServer::~FolderHttpServer()
{
    // context_ is deleted on its own thread while that thread's loop still runs. This must happen
    // before quit(), or the blocking invocation would never be served.
    QMetaObject::invokeMethod(context_, [this] { delete context_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    // The refusing socket is closed last, and only then is the port free.
    if (refusingSocket_ >= 0)
        ::close(refusingSocket_);
}

QUrl FolderHttpServer::url(const QString &name) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(name));
}

QList<QByteArray> FolderHttpServer::userAgents() const
{
    const QMutexLocker locker(&lock_);
    return agents_;
}

QStringList FolderHttpServer::requested() const
{
    const QMutexLocker locker(&lock_);
    return requested_;
}

void FolderHttpServer::failNames(const QRegularExpression &names, int httpStatus)
{
    const QMutexLocker locker(&lock_);
    failures_.append({names, httpStatus});
}

void FolderHttpServer::stopAnswering()
{
    // The connections it accepted are its children: they go with it.
    QMetaObject::invokeMethod(context_, [this] { delete context_->findChild<QTcpServer *>(); },
                              Qt::BlockingQueuedConnection);
}

void FolderHttpServer::answer(QTcpSocket *socket)
{
    QByteArray &buffer = pending_[socket];
    buffer += socket->readAll();
    const std::optional<QString> name = FolderHttpReply::requestedName(buffer);
    if (!name)
        return;
    int status = 0;
    {
        const QMutexLocker locker(&lock_);
        agents_.append(FolderHttpReply::userAgent(buffer));
        requested_.append(*name);
        // Every rule is checked and the last match wins: if rules for 404 and then 500 both match
        // "a.ts", the reply is 500.
        for (const auto &[names, httpStatus] : std::as_const(failures_)) {
            if (names.match(*name).hasMatch())
                status = httpStatus;
        }
    }
    pending_.remove(socket);
    // The request is still recorded before hanging up. hangingUp_ is atomic because hangUp() runs
    // on the test thread.
    if (hangingUp_) {
        socket->disconnectFromHost();
        return;
    }
    // A status of 0 means no rule matched, so the file itself is served.
    socket->write(status ? "HTTP/1.1 " + QByteArray::number(status) + " Failed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                         : FolderHttpReply::replyFor(root_, *name));
    socket->disconnectFromHost();
}

/*
 * Accepts loopback connections and gathers each socket's bytes in its own buffer until a whole
 * request, headers plus a Content-Length body, has come. Each socket's readyRead goes to
 * onReadyRead, which parses the request, appends it to requests, hands the socket to answer with
 * the reply set for its path (or the default), then emits requestReceived. A disconnect removes
 * the socket from buffers_ and held before it is deleted later.
 */
#include "support/LocalHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>

LocalHttpServer::LocalHttpServer()
    : server_(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port; port() reports the one it chose.
    listen(QHostAddress::LocalHost, 0);
    if (!isListening())
        qFatal("LocalHttpServer: cannot listen on 127.0.0.1");
}

LocalHttpServer::LocalHttpServer(const QHostAddress &address, quint16 port)
    : server_(new QTcpServer(this))
{
    listen(address, port);
}

LocalHttpServer::~LocalHttpServer() = default;

void LocalHttpServer::listen(const QHostAddress &address, quint16 port)
{
    // On failure no newConnection handler is connected, so nothing is accepted and isListening()
    // stays false.
    if (!server_->listen(address, port))
        return;
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = server_->nextPendingConnection()) {
            buffers_.insert(socket, {});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            // The buffer and any held entry go before the deferred delete, so neither container
            // keeps a socket that is being deleted.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                buffers_.remove(socket);
                held.removeAll(socket);
                socket->deleteLater();
            });
        }
    });
}

bool LocalHttpServer::isListening() const
{
    return server_->isListening();
}

quint16 LocalHttpServer::port() const
{
    return server_->serverPort();
}

QUrl LocalHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://%1:%2%3").arg(server_->serverAddress().toString()).arg(port()).arg(path));
}

void LocalHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = buffers_[socket];
    buffer += socket->readAll();
    // Nothing is parsed until the blank line that ends the headers has arrived; partial reads stay
    // in the buffer for the next readyRead.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    // A missing header counts as 0. Example: with headerEnd at 40 and content-length 5, the buffer
    // needs 49 bytes before the request is complete.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    // Cleared so that bytes arriving later on a held connection start a new request.
    buffer.clear();
    // Replies are looked up by the part before any '?', so "/a?x=1" takes the reply set for "/a".
    const QByteArray path = request.path.split('?').constFirst();
    requests.append(request);
    answer(socket, replies_.value(path, default_));
    Q_EMIT requestReceived();
}

void LocalHttpServer::answer(QTcpSocket *socket, const Reply &reply)
{
    switch (reply.kind) {
    case Reply::Hold:
        held.append(socket);
        return;
    case Reply::Close:
        socket->disconnectFromHost();
        return;
    case Reply::Answer:
        // Content-Length comes from the body's size. reply.headers are inserted as given, so each
        // line must already end in "\r\n". "Connection: close" matches the disconnect that
        // follows.
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\nContent-Length: "
                      + QByteArray::number(reply.body.size()) + "\r\n" + reply.headers
                      + "Connection: close\r\n\r\n" + reply.body);
        socket->disconnectFromHost();
        return;
    }
}

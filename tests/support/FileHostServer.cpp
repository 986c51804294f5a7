/*
 * Runs a small HTTP responder on a loopback port chosen by the system. Each socket's bytes build
 * up in pending_ until the request head is complete. answer() then records the request and replies
 * either at once or after the file's delay. reply() writes the head and then the body in one of
 * three ways: in one go, in paced chunks through sendSlowly(), or held after 100 bytes until
 * openGate() or dropGated(). inFlight_ rises in answer() only for known paths. It falls when the
 * body is handed over, released or cut at the gate, or when the socket vanished during the delay.
 */
#include "support/FileHostServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <utility>

FileHostServer::FileHostServer()
    : server_(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port; url() reads the chosen one back through
    // serverPort().
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, [this] {
        // Drains the whole queue, since one newConnection signal may stand for several
        // connections.
        while (QTcpSocket *socket = server_->nextPendingConnection()) {
            peakConnections_ = qMax(peakConnections_, ++openConnections_);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                --openConnections_;
                // deleteLater rather than delete, because the socket is still emitting
                // disconnected when this runs.
                socket->deleteLater();
            });
        }
    });
}

FileHostServer::~FileHostServer() = default;

QUrl FileHostServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_->serverPort()).arg(path));
}

int FileHostServer::requestCount(const QByteArray &path) const
{
    return int(std::count_if(requests.cbegin(), requests.cend(), [&path](const Request &r) { return r.path == path; }));
}

int FileHostServer::gatedWaiting() const
{
    return int(std::count_if(gated_.cbegin(), gated_.cend(), [](const Gated &waiting) {
        return waiting.socket && waiting.socket->state() == QAbstractSocket::ConnectedState;
    }));
}

void FileHostServer::openGate()
{
    gateOpen_ = true;
    for (const Gated &waiting : std::exchange(gated_, {})) {
        --inFlight_;
        if (!waiting.socket || waiting.socket->state() != QAbstractSocket::ConnectedState)
            continue;
        waiting.socket->write(waiting.rest);
        bytesSent_ += waiting.rest.size();
        waiting.socket->disconnectFromHost();
    }
}

void FileHostServer::dropGated()
{
    for (const Gated &waiting : std::exchange(gated_, {})) {
        --inFlight_;
        if (waiting.socket)
            waiting.socket->abort();
    }
}

void FileHostServer::answer(QTcpSocket *socket)
{
    QByteArray &buffer = pending_[socket];
    buffer += socket->readAll();
    // The head may arrive over several readyRead calls, so nothing is parsed until the blank line
    // that ends it is buffered. Any bytes after it are discarded with the buffer.
    if (!buffer.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> lines = buffer.left(buffer.indexOf("\r\n\r\n")).split('\n');
    pending_.remove(socket);
    // "GET /clip.mp4 HTTP/1.1" splits into three parts and value(1) is the path; a malformed line
    // yields an empty path, which is answered 404.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request{requestLine.value(1), {}};
    for (const QByteArray &line : lines) {
        if (line.toLower().startsWith("range:"))
            request.range = line.mid(6).trimmed();
    }
    requests.append(request);
    const auto file = files_.constFind(request.path);
    // Unknown paths get their 404 at once and are never counted in flight.
    if (file == files_.constEnd()) {
        reply(socket, request);
        return;
    }
    peakInFlight_ = qMax(peakInFlight_, ++inFlight_);
    if (file->delayMs <= 0) {
        reply(socket, request);
        return;
    }
    // The client may hang up during the delay; then the timer only takes back the in-flight count
    // that this request added.
    const QPointer<QTcpSocket> guard = socket;
    QTimer::singleShot(file->delayMs, this, [this, guard, request] {
        if (guard)
            reply(guard, request);
        else
            --inFlight_;
    });
}

void FileHostServer::reply(QTcpSocket *socket, const Request &request)
{
    const auto found = files_.constFind(request.path);
    QByteArray head;
    QByteArray body;
    if (found == files_.constEnd()) {
        head = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n";
        body = "not found";
    } else if (!found->redirectTo.isEmpty()) {
        head = "HTTP/1.1 302 Found\r\nLocation: " + found->redirectTo + "\r\nContent-Length: 0\r\n";
    } else if (found->status != 200) {
        head = "HTTP/1.1 " + QByteArray::number(found->status) + " Error\r\nContent-Type: text/plain\r\nContent-Length: " +
               QByteArray::number(found->content.size()) + "\r\n";
        body = found->content;
    } else {
        qint64 from = 0;
        if (found->acceptRanges && request.range.startsWith("bytes="))
            from = request.range.mid(6, request.range.indexOf('-') - 6).toLongLong();
        body = found->content.mid(from);
        head = from > 0 ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(from) + '-' +
                              QByteArray::number(found->content.size() - 1) + '/' +
                              QByteArray::number(found->content.size()) + "\r\n"
                        : QByteArray("HTTP/1.1 200 OK\r\n");
        head += "ETag: \"v1\"\r\nContent-Type: video/mp4\r\n";
        if (found->acceptRanges)
            head += "Accept-Ranges: bytes\r\n";
        if (found->sendLength)
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    // Only bodies longer than 100 bytes are held; shorter ones pass even while gated. Once
    // gateOpen_ is set, no later reply is held.
    if (found != files_.constEnd() && found->gated && !gateOpen_ && body.size() > 100) {
        socket->write(body.left(100));
        // Handed to the network before the reply counts as held: a cut would otherwise drop the
        // unsent head with it, and the client, having had no answer at all, would quietly ask again.
        socket->flush();
        bytesSent_ += 100;
        // A held reply stays counted in flight until openGate() or dropGated() takes it off the
        // list.
        gated_.append({socket, body.mid(100)});
        return;
    }
    if (found != files_.constEnd())
        --inFlight_;
    // A 404 is never paced.
    const int pace = found == files_.constEnd() ? 0 : found->bytesPerTick;
    if (pace > 0 && !body.isEmpty()) {
        sendSlowly(socket, body, pace);
        return;
    }
    socket->write(body);
    bytesSent_ += body.size();
    socket->disconnectFromHost();
}

void FileHostServer::sendSlowly(QTcpSocket *socket, QByteArray body, int bytesPerTick)
{
    // The timer is a child of the socket, so it goes when the socket is deleted. The guard covers
    // a socket that has disconnected but is not yet deleted.
    auto *timer = new QTimer(socket);
    const QPointer<QTcpSocket> guard = socket;
    // The lambda's captures are const, so the running offset lives behind a shared pointer that
    // every tick can advance.
    auto offset = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [this, guard, timer, body, bytesPerTick, offset] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        const QByteArray chunk = body.mid(*offset, bytesPerTick);
        guard->write(chunk);
        bytesSent_ += chunk.size();
        *offset += chunk.size();
        if (*offset >= body.size()) {
            timer->stop();
            guard->disconnectFromHost();
        }
    });
    // A tick every 10 ms: with bytesPerTick 1000, a 5000-byte body takes five ticks and then the
    // connection closes.
    timer->start(10);
}

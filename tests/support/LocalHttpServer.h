#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUrl>

#include <utility>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 endpoint on a loopback address (127.0.0.1 unless told; any free port unless
// told) for client tests. It records every request and answers each with the reply set for its
// path, else the default reply (the current status and an empty body), then closes the
// connection. A reply may instead hold the request unanswered or drop the connection, as a
// silent or broken peer does. Runs on the thread that made it, so tests wait with QTRY_* or
// QSignalSpy.
class LocalHttpServer final : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
    };
    struct Reply
    {
        enum Kind { Answer, Hold, Close };
        Reply(int replyStatus = 200, QByteArray replyBody = {}, QByteArray headerLines = {}, Kind replyKind = Answer)
            : status(replyStatus), body(std::move(replyBody)), headers(std::move(headerLines)), kind(replyKind)
        {
        }
        int status;
        QByteArray body;
        QByteArray headers; // further header lines, each ending in "\r\n"
        Kind kind;          // Hold: never answered (see held); Close: dropped without an answer
    };

    LocalHttpServer();
    // Fails quietly (see isListening) when the address or port cannot be had.
    LocalHttpServer(const QHostAddress &address, quint16 port);
    ~LocalHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http://<address>:<port><path>".
    QUrl url(const QString &path = QStringLiteral("/")) const;
    void setStatus(int status) { default_.status = status; }
    void setReply(const Reply &reply) { default_ = reply; }
    // The reply to requests for exactly this path (without the query).
    void setReply(const QByteArray &path, const Reply &reply) { replies_.insert(path, reply); }

    QList<Request> requests;
    // Connections whose request is held unanswered, oldest first; a test may write to them.
    QList<QTcpSocket *> held;

Q_SIGNALS:
    void requestReceived();

private:
    void listen(const QHostAddress &address, quint16 port);
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Reply &reply);

    QTcpServer *server_;
    Reply default_;
    QHash<QByteArray, Reply> replies_;
    QHash<QTcpSocket *, QByteArray> buffers_;
};

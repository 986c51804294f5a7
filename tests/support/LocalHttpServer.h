#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 endpoint on 127.0.0.1 (any free port) for client tests. It records every
// request and answers each with the current status and an empty body, then closes the
// connection. Runs on the thread that made it, so tests wait with QTRY_* or QSignalSpy.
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

    LocalHttpServer();
    ~LocalHttpServer() override;

    // "http://127.0.0.1:<port><path>".
    QUrl url(const QString &path = QStringLiteral("/")) const;
    void setStatus(int status) { status_ = status; }

    QList<Request> requests;

Q_SIGNALS:
    void requestReceived();

private:
    void onReadyRead(QTcpSocket *socket);

    QTcpServer *server_;
    int status_ = 200;
    QHash<QTcpSocket *, QByteArray> buffers_;
};

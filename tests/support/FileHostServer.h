#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A small file host on 127.0.0.1 (any free port), as a Dropbox download link behaves: files by
// path, byte ranges when allowed ("Accept-Ranges: bytes", 206 replies), replies without a length,
// redirects, error statuses with a body, and a throttled pace so that a transfer can be caught
// half-way. One request per connection. Runs on the thread that made it.
class FileHostServer final : public QObject
{
    Q_OBJECT
public:
    struct File
    {
        File(QByteArray body = {}, int replyStatus = 200, bool ranges = true, bool length = true,
             QByteArray location = {}, int pace = 0)
            : content(std::move(body)), status(replyStatus), acceptRanges(ranges), sendLength(length),
              redirectTo(std::move(location)), bytesPerTick(pace)
        {
        }
        QByteArray content;
        int status = 200;          // other than 200: answered with content as the error body
        bool acceptRanges = true;
        bool sendLength = true;
        QByteArray redirectTo;     // a path or full URL: answered 302 to it
        int bytesPerTick = 0;      // 0: all at once; else this many bytes every 10 ms
    };
    struct Request
    {
        QByteArray path;
        QByteArray range; // the Range header, when sent
    };

    FileHostServer();
    ~FileHostServer() override;

    QUrl url(const QString &path) const;
    void setFile(const QByteArray &path, const File &file) { files_.insert(path, file); }
    QList<Request> requests;
    // Bytes of bodies sent so far, for every request.
    qint64 bytesSent() const { return bytesSent_; }

private:
    void answer(QTcpSocket *socket);
    void sendSlowly(QTcpSocket *socket, QByteArray body, int bytesPerTick);

    QTcpServer *server_;
    QHash<QByteArray, File> files_;
    QHash<QTcpSocket *, QByteArray> pending_;
    qint64 bytesSent_ = 0;
};

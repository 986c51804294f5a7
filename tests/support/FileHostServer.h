#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

class QTcpServer;

// A small file host on 127.0.0.1 (any free port), as a Dropbox download link behaves: files by
// path, byte ranges when allowed ("Accept-Ranges: bytes", 206 replies), replies without a length,
// redirects, error statuses with a body, a throttled pace so that a transfer can be caught
// half-way, a delay before the answer, and a gate that holds a reply after its first 100 bytes
// until the test opens it. One request per connection; it counts the connections open at once and
// the replies under way. Runs on the thread that made it.
class FileHostServer final : public QObject
{
    Q_OBJECT
public:
    struct File
    {
        File(QByteArray body = {}, int replyStatus = 200, bool ranges = true, bool length = true,
             QByteArray location = {}, int pace = 0, int delay = 0, bool gate = false)
            : content(std::move(body)), status(replyStatus), acceptRanges(ranges), sendLength(length),
              redirectTo(std::move(location)), bytesPerTick(pace), delayMs(delay), gated(gate)
        {
        }
        QByteArray content;
        int status = 200;          // other than 200: answered with content as the error body
        bool acceptRanges = true;
        bool sendLength = true;
        QByteArray redirectTo;     // a path or full URL: answered 302 to it
        int bytesPerTick = 0;      // 0: all at once; else this many bytes every 10 ms
        int delayMs = 0;           // the answer starts this long after the request
        bool gated = false;        // the body stops after 100 bytes until openGate()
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
    int requestCount(const QByteArray &path) const;
    // The most connections open at once, and the most replies to known files under way at once
    // (from the request until the body has been handed over).
    int peakConnections() const { return peakConnections_; }
    int peakInFlight() const { return peakInFlight_; }
    // Connections open now: a client's hang-up shows here once the server has seen it.
    int openConnections() const { return openConnections_; }
    // Replies stopped at the gate whose client is still there: one that hung up waits for nothing.
    int gatedWaiting() const;
    // Lets every gated reply finish, and every later one pass.
    void openGate();
    // Cuts the connection of every gated reply half-way, as a peer that goes away does.
    void dropGated();

private:
    struct Gated
    {
        QPointer<QTcpSocket> socket;
        QByteArray rest;
    };

    void answer(QTcpSocket *socket);
    void reply(QTcpSocket *socket, const Request &request);
    void sendSlowly(QTcpSocket *socket, QByteArray body, int bytesPerTick);

    QTcpServer *server_;
    QHash<QByteArray, File> files_;
    QHash<QTcpSocket *, QByteArray> pending_;
    qint64 bytesSent_ = 0;
    int openConnections_ = 0;
    int peakConnections_ = 0;
    int inFlight_ = 0;
    int peakInFlight_ = 0;
    bool gateOpen_ = false;
    QList<Gated> gated_;
};

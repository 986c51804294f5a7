#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// Serves the files of one folder over HTTP/1.1 on 127.0.0.1 (any free port), one request per
// connection: 200 with the file, 404 for anything else (and for any path with ".."). Runs on
// the thread that made it.
class FolderHttpServer final : public QObject
{
    Q_OBJECT
public:
    explicit FolderHttpServer(const QString &folder);
    ~FolderHttpServer() override;

    bool isListening() const;
    // "http://127.0.0.1:<port>/<name>".
    QUrl url(const QString &name) const;
    int requestCount() const { return requests_; }

private:
    void answer(QTcpSocket *socket);

    QString root_;
    QTcpServer *server_;
    QHash<QTcpSocket *, QByteArray> pending_;
    int requests_ = 0;
};

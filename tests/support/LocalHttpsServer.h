#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

class QSslServer;

// An HTTPS/1.1 endpoint on 127.0.0.1 (any free port) with a self-signed certificate made by
// openssl for 127.0.0.1, which it adds to the default TLS configuration's trusted authorities
// so the client under test accepts it. Answers every GET with the current status and body and
// records each request's path. Runs on the thread that made it.
class LocalHttpsServer final : public QObject
{
    Q_OBJECT
public:
    LocalHttpsServer();
    ~LocalHttpsServer() override;

    // False when openssl or TLS is not available (the test should skip).
    bool isListening() const;
    // "https://127.0.0.1:<port><path>".
    QUrl url(const QString &path = QStringLiteral("/")) const;
    void setReply(int status, const QByteArray &body);

    QList<QByteArray> paths;

private:
    QTemporaryDir dir_;
    QSslServer *server_ = nullptr;
    int status_ = 200;
    QByteArray body_;
};

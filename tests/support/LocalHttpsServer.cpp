#include "support/LocalHttpsServer.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

LocalHttpsServer::LocalHttpsServer()
{
    const QString key = dir_.filePath("key.pem");
    const QString cert = dir_.filePath("cert.pem");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                              "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    // Waits up to 60 s; a timeout or a nonzero exit returns with no server.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        return;
    QFile keyFile(key);
    QFile certFile(cert);
    if (!QSslSocket::supportsSsl() || !keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly))
        return;
    const QSslCertificate certificate(&certFile, QSsl::Pem);
    QSslConfiguration serverConfig = QSslConfiguration::defaultConfiguration();
    serverConfig.setLocalCertificate(certificate);
    serverConfig.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
    QSslConfiguration clientConfig = QSslConfiguration::defaultConfiguration();
    clientConfig.addCaCertificate(certificate);
    // This replaces the default for every later TLS configuration in the process, not only this
    // server's clients.
    QSslConfiguration::setDefaultConfiguration(clientConfig);

    server_ = new QSslServer(this);
    server_->setSslConfiguration(serverConfig);
    if (!server_->listen(QHostAddress::LocalHost, 0)) {
        delete server_;
        server_ = nullptr;
        return;
    }
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (auto *socket = qobject_cast<QSslSocket *>(server_->nextPendingConnection())) {
            // Each connection gets its own buffer, held by the readyRead lambda through the
            // shared_ptr so it lives as long as that connection.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // Only the headers are awaited and any body is ignored; the second word of the
                // request line is taken as the path.
                paths.append(buffer->left(end).split('\n').value(0).trimmed().split(' ').value(1));
                socket->write("HTTP/1.1 " + QByteArray::number(status_) + " Status\r\nContent-Length: "
                              + QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
                socket->disconnectFromHost();
            });
            connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

LocalHttpsServer::~LocalHttpsServer() = default;

bool LocalHttpsServer::isListening() const
{
    return server_ && server_->isListening();
}

QUrl LocalHttpsServer::url(const QString &path) const
{
    // Port 0 appears in the URL when no server is running.
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(server_ ? server_->serverPort() : 0).arg(path));
}

void LocalHttpsServer::setReply(int status, const QByteArray &body)
{
    status_ = status;
    body_ = body;
}

/*
 * Lets each launch either hand its arguments to the instance already running for the same data
 * root or become that instance. socketPath derives one socket path per data root. sendToRunning
 * writes one newline-ended compact JSON array of strings and waits for an "ok" reply. listen opens
 * an owner-only server, and acceptConnection answers each line with "ok" or "bad" before emitting
 * argumentsReceived. Callers try sendToRunning before listen, because listen deletes any socket it
 * cannot bind.
 */
#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

SingleInstance::SingleInstance(const QString &dataRoot, QObject *parent)
    : QObject(parent)
    , path_(socketPath(dataRoot))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath(const QString &dataRoot)
{
    // absolutePath makes a relative spelling of the root give the same name as its absolute one.
    const QByteArray canonical = QDir(dataRoot).absolutePath().toUtf8();
    // Only the first 24 hex digits (12 bytes) of the hash are used, which keeps the socket path
    // short.
    const QString name = QStringLiteral("reelcast-%1.sock")
                             .arg(QString::fromLatin1(
                                 QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex().left(24)));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Falls back to the data root when XDG_RUNTIME_DIR is unset or is not a directory.
    const QString folder = !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime : dataRoot;
    return QDir(folder).filePath(name);
}

QByteArray SingleInstance::encodeMessage(const QStringList &arguments)
{
    // The arguments {"a", "b c"} become ["a","b c"] followed by a newline. JSON escapes newlines
    // inside strings, so the final newline is the only one and marks the message's end.
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QStringList> SingleInstance::decodeMessage(const QByteArray &message)
{
    // The limit counts the trailing newline, so a message of exactly MaxMessageBytes bytes passes.
    if (message.size() > MaxMessageBytes || !message.endsWith('\n'))
        return std::nullopt;
    QJsonParseError error;
    // chopped(1) drops the newline terminator before parsing.
    const QJsonDocument document = QJsonDocument::fromJson(message.chopped(1), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue &value : document.array()) {
        // A single non-string element rejects the whole message rather than skipping it.
        if (!value.isString())
            return std::nullopt;
        arguments.append(value.toString());
    }
    return arguments;
}

bool SingleInstance::sendToRunning(const QStringList &arguments)
{
    QLocalSocket socket;
    socket.connectToServer(path_);
    // A timeout here means no instance is listening, so the caller should call listen.
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return false;
    socket.write(encodeMessage(arguments));
    if (!socket.waitForBytesWritten(ConnectTimeoutMs))
        return false;
    // The running instance answers once it has the whole message.
    return socket.waitForReadyRead(ConnectTimeoutMs) && socket.readAll().startsWith("ok");
}

bool SingleInstance::listen()
{
    // Repeated calls reuse the first server and report whether it is listening.
    if (server_)
        return server_->isListening();
    server_ = new QLocalServer(this);
    // UserAccessOption restricts the socket to the current user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    if (server_->listen(path_))
        return true;
    // Nobody answered on it (the caller asked first): a dead instance's socket.
    QLocalServer::removeServer(path_);
    return server_->listen(path_);
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        // Each connection deletes itself once the peer disconnects.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Aborts when too much is buffered, even if a full line is present, so one peer cannot
            // grow the buffer without limit.
            if (socket->bytesAvailable() > MaxMessageBytes) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            const std::optional<QStringList> arguments = decodeMessage(socket->readLine(MaxMessageBytes + 1));
            // The reply is written before the signal is emitted, so the sender's wait ends even if
            // a slot takes long.
            socket->write(arguments ? "ok\n" : "bad\n");
            socket->disconnectFromServer();
            if (arguments)
                emit argumentsReceived(*arguments);
        });
    }
}

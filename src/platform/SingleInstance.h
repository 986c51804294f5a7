#pragma once

#include <QObject>
#include <QStringList>
#include <optional>

class QLocalServer;

// One running application per data root. The first launch listens on an owner-only local socket
// (under XDG_RUNTIME_DIR, else the data root) named after the data root, so instances with
// different data roots never meet; a later launch hands its arguments to it and leaves. Main
// thread only.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    // Larger messages are refused.
    static constexpr qsizetype MaxMessageBytes = 64 * 1024;
    static constexpr int ConnectTimeoutMs = 3000;

    explicit SingleInstance(const QString &dataRoot, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket's path for a data root.
    static QString socketPath(const QString &dataRoot);
    // The wire form of a launch's arguments, and back; nullopt for anything malformed.
    static QByteArray encodeMessage(const QStringList &arguments);
    static std::optional<QStringList> decodeMessage(const QByteArray &message);

    // Hands the arguments to an instance already running; false when none answers.
    bool sendToRunning(const QStringList &arguments);
    // Starts listening (a socket left by a dead instance is replaced); false on failure.
    bool listen();
    QString path() const { return path_; }

signals:
    void argumentsReceived(const QStringList &arguments);

private:
    void acceptConnection();

    QString path_;
    QLocalServer *server_ = nullptr;
};

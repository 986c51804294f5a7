#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

// A loopback port (127.0.0.1, and ::1 where IPv6 is on) held bound and never listening: a
// connection there is refused at once. A port merely let go may be taken up at any moment by
// another program that listens (a Reelcast running on the same machine, another test), and a
// client sent there would meet it instead of a refusal.
class RefusedPort
{
public:
    enum class Sharing {
        // No other socket can take the port.
        None,
        // A server of the test's own may listen on the port too when it binds after this, so that
        // the port stays held, never free, once the server goes; and one that had the port until
        // just now may have connections still closing on it.
        WithAServer,
    };

    // port 0: any free port.
    explicit RefusedPort(Sharing sharing = Sharing::None, quint16 port = 0);
    ~RefusedPort();
    RefusedPort(const RefusedPort &) = delete;
    RefusedPort &operator=(const RefusedPort &) = delete;

    // One held for the whole program, for clients that must reach nothing.
    static const RefusedPort &forTheProgram();

    bool isHeld() const { return port_ != 0; }
    // 0 when the port could not be held.
    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port><path>".
    QUrl url(const QString &path = QStringLiteral("/")) const;

private:
    bool hold(quint16 port);
    void release();

    bool shared_;
    quint16 port_ = 0;
    int v4_ = -1;
    int v6_ = -1;
};

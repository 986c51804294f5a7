#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

// The on-device HTTP server: the routes of ReelcastHttpConnection over a document root, on
// 127.0.0.1 and, where IPv6 is on, ::1 (one port, one set of routes), each on threads of its own:
// one per open connection, a pool that grows with the clients (see ServerThreadPool). Requests
// share nothing but the stop flag and the routes' delay-sleep handler, so none waits for another.
// Never reachable from other machines. This object is confined to one thread (the main thread):
// start(), stop() and the getters.
class ReelcastHttpServer
{
public:
    explicit ReelcastHttpServer(const QString &documentRoot);
    ~ReelcastHttpServer(); // stops

    // Listens on the port, or with 0 on any port free on every loopback address. Answers whether
    // it listens; error tells why not. Starting a running server changes nothing.
    bool start(quint16 port, QString *error = nullptr);
    // Stops listening and closes every connection at once: replies in flight are cut, connections
    // kept open are closed (a request that got in first is answered 503 with "Connection: close"),
    // and the threads are joined in the background (BackgroundStops), before the program ends.
    // Safe to call repeatedly.
    void stop();
    bool isRunning() const;
    // The port listened on; 0 when not running.
    quint16 listeningPort() const;
    const QString &documentRoot() const { return documentRoot_; }

    // Whether this machine can listen on ::1.
    static bool ipv6LoopbackAvailable();

private:
    struct Listeners;
    QString documentRoot_;
    std::shared_ptr<Listeners> listeners_;
};

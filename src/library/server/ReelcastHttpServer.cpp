#include "library/server/ReelcastHttpServer.h"

#include "library/server/HttplibLibrary.h"
#include "library/server/ReelcastHttpConnection.h"
#include "library/server/ServerThreadPool.h"
#include "library/server/StoppableHttpServer.h"
#include "platform/BackgroundStops.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int PortAttempts = 20;
// Players keep one connection for a whole movie's segments.
constexpr size_t KeepAliveRequests = 1000;
// A kept-alive connection holds a thread of its own between requests: players fetch a segment
// every few seconds once they have buffered ahead.
constexpr time_t KeepAliveSeconds = 5;
// A client that stops reading or writing in the middle of a request frees its thread.
constexpr time_t ReadTimeoutSeconds = 5;
constexpr time_t WriteTimeoutSeconds = 5;
// One thread per connection: enough for a hundred kept-alive clients on one address and more;
// further connections wait for a free thread.
constexpr size_t MaxThreadsPerAddress = 160;
constexpr size_t CoreThreadsPerAddress = 4;
constexpr std::chrono::seconds IdleThreadSeconds{30};

// Binds a throw-away socket to the loopback address of the family; answers the port it got, 0 when
// the bind failed.
quint16 probe(int family, quint16 port)
{
    const int sock = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return 0;
    const int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET6) {
        ::setsockopt(sock, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&address);
        in6->sin6_family = AF_INET6;
        in6->sin6_addr = in6addr_loopback;
        in6->sin6_port = htons(port);
        length = sizeof *in6;
    } else {
        auto *in4 = reinterpret_cast<sockaddr_in *>(&address);
        in4->sin_family = AF_INET;
        in4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        in4->sin_port = htons(port);
        length = sizeof *in4;
    }
    quint16 bound = 0;
    if (::bind(sock, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
        ::getsockname(sock, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
        bound = family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port)
                                   : ntohs(reinterpret_cast<sockaddr_in *>(&address)->sin_port);
    }
    ::close(sock);
    return bound;
}

void handle(const QString &root, const std::shared_ptr<std::atomic<bool>> &cancelled,
            const httplib::Request &request, httplib::Response &reply)
{
    // The library would apply the ranges it parsed after us, without checking them against the
    // length; our responses resolve ranges themselves. (The request object itself is not const.)
    const_cast<httplib::Request &>(request).ranges.clear();
    if (cancelled->load()) {
        reply.status = 503;
        reply.set_header("Connection", "close");
        return;
    }
    const ReelcastHttpConnection connection(root);
    const auto response = connection.myHttpResponseForMethod(
        QString::fromStdString(request.method),
        QString::fromUtf8(request.target.data(), qsizetype(request.target.size())));
    if (!response) {
        reply.status = 404;
        reply.set_content("Not Found", "text/plain");
        return;
    }
    response->respond(request, reply, cancelled);
}

} // namespace

struct ReelcastHttpServer::Listeners
{
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::unique_ptr<StoppableHttpServer>> servers;
    std::vector<std::thread> threads;
    quint16 port = 0;

    // Binds a server of the routes to the address and runs it on a thread of its own.
    bool listen(const QString &root, const char *address, bool v6)
    {
        if (!HttplibLibrary::load())
            return false;
        auto server = std::make_unique<StoppableHttpServer>();
        // The socket the library binds, handed out by the options hook it calls while binding.
        auto listening = std::make_shared<int>(-1);
        server->set_socket_options([v6, listening](int sock) {
            *listening = sock;
            const int yes = 1;
            // Not SO_REUSEPORT: a second server on our port must fail, not share the connections.
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            if (v6)
                ::setsockopt(sock, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
        });
        server->set_tcp_nodelay(true);
        server->set_keep_alive_max_count(KeepAliveRequests);
        server->set_keep_alive_timeout(KeepAliveSeconds);
        server->set_read_timeout(ReadTimeoutSeconds);
        server->set_write_timeout(WriteTimeoutSeconds);
        server->new_task_queue = [] {
            return new ServerThreadPool(CoreThreadsPerAddress, MaxThreadsPerAddress, IdleThreadSeconds);
        };
        server->set_pre_routing_handler(
            [root, cancelled = cancelled](const httplib::Request &request, httplib::Response &reply) {
                handle(root, cancelled, request, reply);
                return httplib::Server::HandlerResponse::Handled;
            });
        if (!server->bind_to_port(address, port))
            return false;
        // The library listens with a backlog of 5: clients that connect together beyond it would
        // see their connections dropped and retried a second later. Listening again widens it.
        if (::listen(*listening, SOMAXCONN) != 0) {
            ::close(*listening); // the library closes only a socket it runs
            return false;
        }
        StoppableHttpServer *raw = server.get();
        servers.push_back(std::move(server));
        threads.emplace_back([raw] { raw->listen_after_bind(); });
        // stop() does nothing until the server runs: wait for it, so that a stop is never lost.
        for (int i = 0; i < 5000 && !raw->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return raw->is_running();
    }

    // Closes the listening sockets and every connection at once, so that no thread waits on the
    // network any more, and hands the joining of the threads over to BackgroundStops: the caller
    // moves on, and the program waits for them before it ends (a server thread left running would
    // read the library's own static data after the end of main had destroyed it).
    static void retire(std::shared_ptr<Listeners> listeners)
    {
        listeners->cancelled->store(true);
        for (const auto &server : listeners->servers)
            server->stopWithConnections();
        const QString name = QStringLiteral("on-device server on port %1").arg(listeners->port);
        BackgroundStops::sharedInstance().run(name, [listeners = std::move(listeners)] {
            for (auto &thread : listeners->threads)
                thread.join();
        });
    }
};

ReelcastHttpServer::ReelcastHttpServer(const QString &documentRoot) : documentRoot_(documentRoot) {}

ReelcastHttpServer::~ReelcastHttpServer()
{
    stop();
}

bool ReelcastHttpServer::ipv6LoopbackAvailable()
{
    return probe(AF_INET6, 0) != 0;
}

bool ReelcastHttpServer::start(quint16 port, QString *error)
{
    if (listeners_)
        return true;
    const bool v6 = ipv6LoopbackAvailable();
    QString why;
    // Any port: one free on every loopback address; a port taken between the check and the bind
    // is tried again with another.
    for (int attempt = 0; attempt < (port == 0 ? PortAttempts : 1); ++attempt) {
        quint16 chosen = port;
        if (port == 0) {
            chosen = probe(AF_INET, 0);
            if (chosen == 0 || (v6 && probe(AF_INET6, chosen) == 0)) {
                why = QStringLiteral("no port is free on every loopback address");
                continue;
            }
        }
        auto listeners = std::make_shared<Listeners>();
        listeners->port = chosen;
        const char *failed = nullptr;
        if (!listeners->listen(documentRoot_, "127.0.0.1", false))
            failed = "127.0.0.1";
        else if (v6 && !listeners->listen(documentRoot_, "::1", true))
            failed = "::1";
        if (!failed) {
            listeners_ = std::move(listeners);
            return true;
        }
        Listeners::retire(std::move(listeners));
        why = QStringLiteral("cannot listen on %1 port %2").arg(QLatin1String(failed)).arg(chosen);
    }
    if (error)
        *error = why;
    return false;
}

void ReelcastHttpServer::stop()
{
    if (listeners_)
        Listeners::retire(std::move(listeners_));
    listeners_.reset();
}

bool ReelcastHttpServer::isRunning() const
{
    return listeners_ != nullptr;
}

quint16 ReelcastHttpServer::listeningPort() const
{
    return listeners_ ? listeners_->port : 0;
}

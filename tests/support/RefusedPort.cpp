#include "support/RefusedPort.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A fresh port taken on 127.0.0.1 may be in use on ::1: another is tried.
constexpr int Attempts = 20;

// Binds a socket of the family to its loopback address; answers it, or -1 with errno set.
int bindLoopback(int family, quint16 port, bool shared)
{
    const int sock = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return -1;
    const int yes = 1;
    if (shared)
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
    if (::bind(sock, reinterpret_cast<sockaddr *>(&address), length) != 0) {
        const int why = errno;
        ::close(sock);
        errno = why;
        return -1;
    }
    return sock;
}

quint16 boundPort(int sock)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(sock, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}
} // namespace

RefusedPort::RefusedPort(Sharing sharing, quint16 port)
    : shared_(sharing == Sharing::WithAServer)
{
    for (int attempt = 0; attempt < (port == 0 ? Attempts : 1) && !port_; ++attempt)
        static_cast<void>(hold(port));
}

RefusedPort::~RefusedPort()
{
    release();
}

const RefusedPort &RefusedPort::forTheProgram()
{
    // Never destroyed: the port is let go when the program ends.
    static const RefusedPort *const port = new RefusedPort;
    return *port;
}

QUrl RefusedPort::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
}

bool RefusedPort::hold(quint16 port)
{
    v4_ = bindLoopback(AF_INET, port, shared_);
    if (v4_ < 0)
        return false;
    const quint16 taken = boundPort(v4_);
    v6_ = bindLoopback(AF_INET6, taken, shared_);
    // Without IPv6 on loopback there is nothing to hold there.
    if (v6_ < 0 && errno != EAFNOSUPPORT && errno != EADDRNOTAVAIL) {
        release();
        return false;
    }
    port_ = taken;
    return true;
}

void RefusedPort::release()
{
    for (int *sock : {&v4_, &v6_}) {
        if (*sock >= 0)
            ::close(*sock);
        *sock = -1;
    }
    port_ = 0;
}

#include "library/server/StoppableHttpServer.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

int milliseconds(time_t seconds, time_t microseconds)
{
    return int(seconds * 1000 + microseconds / 1000);
}

// Whether the socket is ready for events within timeoutMs; a socket shut down is always ready.
bool ready(socket_t sock, short events, int timeoutMs)
{
    pollfd entry{sock, events, 0};
    int result = 0;
    do {
        result = ::poll(&entry, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

// One connection's socket as the library's request handling reads and writes it, with the
// server's time limits; reads go through a buffer, as the request line and headers are read a
// character at a time.
class SocketStream final : public httplib::Stream
{
public:
    SocketStream(socket_t sock, int readTimeoutMs, int writeTimeoutMs)
        : sock_(sock)
        , readTimeoutMs_(readTimeoutMs)
        , writeTimeoutMs_(writeTimeoutMs)
    {
    }

    bool is_readable() const override { return ready(sock_, POLLIN, readTimeoutMs_); }

    // Writable, and the client has not closed its end (anything it sent first still counts).
    bool is_writable() const override
    {
        if (!ready(sock_, POLLOUT, writeTimeoutMs_))
            return false;
        if (!ready(sock_, POLLIN, 0))
            return true;
        char byte = 0;
        return receive(&byte, 1, MSG_PEEK) > 0;
    }

    ssize_t read(char *ptr, size_t size) override
    {
        if (start_ < end_) {
            const size_t taken = std::min(size, end_ - start_);
            std::memcpy(ptr, buffer_.data() + start_, taken);
            start_ += taken;
            return ssize_t(taken);
        }
        if (!is_readable())
            return -1;
        if (size >= buffer_.size())
            return receive(ptr, size, 0);
        const ssize_t received = receive(buffer_.data(), buffer_.size(), 0);
        if (received <= 0)
            return received;
        const size_t taken = std::min(size, size_t(received));
        std::memcpy(ptr, buffer_.data(), taken);
        start_ = taken;
        end_ = size_t(received);
        return ssize_t(taken);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t sent = 0;
        do {
            sent = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return sock_; }

private:
    ssize_t receive(char *ptr, size_t size, int flags) const
    {
        ssize_t received = 0;
        do {
            received = ::recv(sock_, ptr, size, flags);
        } while (received < 0 && errno == EINTR);
        return received;
    }

    void address(int (*name)(int, sockaddr *, socklen_t *), std::string &ip, int &port) const
    {
        sockaddr_storage storage{};
        socklen_t length = sizeof storage;
        if (name(sock_, reinterpret_cast<sockaddr *>(&storage), &length) != 0)
            return;
        std::array<char, NI_MAXHOST> host{};
        std::array<char, NI_MAXSERV> service{};
        if (::getnameinfo(reinterpret_cast<sockaddr *>(&storage), length, host.data(), socklen_t(host.size()),
                          service.data(), socklen_t(service.size()), NI_NUMERICHOST | NI_NUMERICSERV) != 0)
            return;
        ip = host.data();
        port = std::atoi(service.data());
    }

    const socket_t sock_;
    const int readTimeoutMs_;
    const int writeTimeoutMs_;
    std::array<char, 4096> buffer_{};
    size_t start_ = 0;
    size_t end_ = 0;
};

} // namespace

void StoppableHttpServer::stopWithConnections()
{
    stop();
    const std::lock_guard lock(mutex_);
    cut_ = true;
    for (const socket_t sock : connections_)
        ::shutdown(sock, SHUT_RDWR);
}

bool StoppableHttpServer::awaitRequest(socket_t sock) const
{
    return svr_sock_ != INVALID_SOCKET && ready(sock, POLLIN, int(keep_alive_timeout_sec_ * 1000));
}

bool StoppableHttpServer::process_and_close_socket(socket_t sock)
{
    bool served = false;
    {
        const std::lock_guard lock(mutex_);
        if (!cut_)
            served = connections_.insert(sock).second;
    }
    bool answered = false;
    if (served) {
        SocketStream stream(sock, milliseconds(read_timeout_sec_, read_timeout_usec_),
                            milliseconds(write_timeout_sec_, write_timeout_usec_));
        // As the library does: up to the keep-alive count of requests, the last one closing.
        for (size_t left = keep_alive_max_count_; left > 0 && awaitRequest(sock); --left) {
            bool closed = false;
            answered = process_request(stream, left == 1, closed, nullptr);
            if (!answered || closed)
                break;
        }
        // Out of the set before the close: a cut never reaches a number the system has reused.
        const std::lock_guard lock(mutex_);
        connections_.erase(sock);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return answered;
}

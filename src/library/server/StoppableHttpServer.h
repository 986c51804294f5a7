#pragma once

#include <httplib.h>

#include <mutex>
#include <set>

// An HTTP library server whose stop also ends the connections it holds. The library's own stop
// only closes the listening socket: a connection kept alive between requests waits out its whole
// keep-alive time, and one in the middle of a read its read time, before its thread ends. Here each
// connection's socket is known while it is served, and stopWithConnections() shuts every one down, so
// that every wait on it ends at once (a read finds the end, a write fails) and the threads return
// promptly. The requests themselves are the library's: only the loop over one connection's
// requests is ours.
class StoppableHttpServer final : public httplib::Server
{
public:
    // Stops listening and ends every connection, those still queued for a thread included. Any
    // thread; safe to call repeatedly.
    void stopWithConnections();

private:
    // The library runs each accepted connection through this on a thread of its task queue.
    bool process_and_close_socket(socket_t sock) override;
    // Waits for the next request on a kept-alive connection: whether one may follow.
    bool awaitRequest(socket_t sock) const;

    std::mutex mutex_;
    // The sockets being served; shut down by a cut, closed only after leaving the set.
    std::set<socket_t> connections_;
    bool cut_ = false;
};

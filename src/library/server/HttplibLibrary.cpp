/*
 * Lets the program use cpp-httplib's Server, Request and Response without loading the shared
 * library at start. Each member function the program calls is defined here to look up the
 * library's own function by its linker name on first use and forward to it. The lookup result is
 * kept in a function-local static, so each lookup happens once. load() must succeed before a
 * server is built. Functions looked up through required() stop the program when missing, while the
 * others fall back to a neutral result.
 */
#include "library/server/HttplibLibrary.h"

#include <httplib.h>

#include <QtGlobal>

LazyLibrary &HttplibLibrary::library()
{
    // The library is heap-allocated and never deleted, so the handle is not destroyed during
    // static destruction.
    static LazyLibrary *library = new LazyLibrary({REELCAST_CPPHTTPLIB_SONAME}); // never closed
    return *library;
}

bool HttplibLibrary::load()
{
    // The base-constructor symbol is the check for the whole library: constructServerBase needs
    // exactly this name, so a server can be built once it resolves.
    return library().symbol("_ZN7httplib6ServerC2Ev") != nullptr;
}

// The library's C++ functions by their linker names, each called with the object as its first
// argument, as a member function receives it.
namespace {

// The found function; a server is only made once load() has succeeded, so it is always there.
template <typename Pointer>
Pointer required(const char *name)
{
    // A missing name ends the program with qFatal, so required() never hands back a null pointer.
    const auto found = HttplibLibrary::library().function<Pointer>(name);
    if (!found)
        qFatal("%s missing from the HTTP library", name);
    return found;
}

} // namespace

// The construction and destruction of a server's library part, which a server of our own (a
// subclass) calls by these names; C++ cannot define them as members without constructing or
// destroying the members a second time.
void constructServerBase(httplib::Server *server) asm("_ZN7httplib6ServerC2Ev");
// The asm label gives this function the linker name of httplib::Server's base-object constructor.
// A subclass constructor's call to its base part therefore lands here and is forwarded to the
// constructor found in the loaded library.
void constructServerBase(httplib::Server *server)
{
    // The subclass has already laid out the object's storage; the library's constructor only fills
    // in the base part.
    static const auto call = required<void (*)(httplib::Server *)>("_ZN7httplib6ServerC2Ev");
    call(server);
}

void destroyServerBase(httplib::Server *server) asm("_ZN7httplib6ServerD2Ev");
// The base-object destructor uses the same scheme: a subclass destructor's call to this name is
// forwarded to the library's destructor, which tears down the base part.
void destroyServerBase(httplib::Server *server)
{
    static const auto call = required<void (*)(httplib::Server *)>("_ZN7httplib6ServerD2Ev");
    call(server);
}

namespace httplib {

bool Server::is_valid() const
{
    // Unlike the setters below, a missing symbol here stops the program instead of giving a
    // default result.
    static const auto call = required<bool (*)(const Server *)>("_ZNK7httplib6Server8is_validEv");
    return call(this);
}

bool Server::process_request(Stream &strm, bool close_connection, bool &connection_closed,
                             const std::function<void(Request &)> &setup_request)
{
    // The function type lists every parameter with the object first, so the library's member
    // function can be called as a plain function.
    static const auto call =
        required<bool (*)(Server *, Stream &, bool, bool &, const std::function<void(Request &)> &)>(
            "_ZN7httplib6Server15process_requestERNS_6StreamEbRbRKSt8functionIFvRNS_7RequestEEE");
    return call(this, strm, close_connection, connection_closed, setup_request);
}

bool Server::bind_to_port(const std::string &host, int port, int socket_flags)
{
    static const auto call = HttplibLibrary::library().function<bool (*)(Server *, const std::string &, int, int)>(
        "_ZN7httplib6Server12bind_to_portERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEii");
    // A missing symbol reports a failed bind, so a start attempt fails instead of calling through
    // a null pointer.
    return call && call(this, host, port, socket_flags);
}

bool Server::listen_after_bind()
{
    static const auto call =
        HttplibLibrary::library().function<bool (*)(Server *)>("_ZN7httplib6Server17listen_after_bindEv");
    return call && call(this);
}

bool Server::is_running() const
{
    static const auto call =
        HttplibLibrary::library().function<bool (*)(const Server *)>("_ZNK7httplib6Server10is_runningEv");
    // Reports false when the symbol is missing, as for a server that is not running.
    return call && call(this);
}

void Server::stop()
{
    static const auto call = HttplibLibrary::library().function<void (*)(Server *)>("_ZN7httplib6Server4stopEv");
    if (call)
        call(this);
}

Server &Server::set_tcp_nodelay(bool on)
{
    static const auto call =
        HttplibLibrary::library().function<Server &(*)(Server *, bool)>("_ZN7httplib6Server15set_tcp_nodelayEb");
    // The setters return *this when their symbol is missing, so chained configuration calls still
    // compile and run, leaving the option unchanged.
    return call ? call(this, on) : *this;
}

Server &Server::set_read_timeout(time_t sec, time_t usec)
{
    static const auto call = HttplibLibrary::library().function<Server &(*)(Server *, time_t, time_t)>(
        "_ZN7httplib6Server16set_read_timeoutEll");
    return call ? call(this, sec, usec) : *this;
}

Server &Server::set_write_timeout(time_t sec, time_t usec)
{
    static const auto call = HttplibLibrary::library().function<Server &(*)(Server *, time_t, time_t)>(
        "_ZN7httplib6Server17set_write_timeoutEll");
    return call ? call(this, sec, usec) : *this;
}

Server &Server::set_keep_alive_timeout(time_t sec)
{
    static const auto call = HttplibLibrary::library().function<Server &(*)(Server *, time_t)>(
        "_ZN7httplib6Server22set_keep_alive_timeoutEl");
    return call ? call(this, sec) : *this;
}

Server &Server::set_keep_alive_max_count(size_t count)
{
    static const auto call = HttplibLibrary::library().function<Server &(*)(Server *, size_t)>(
        "_ZN7httplib6Server24set_keep_alive_max_countEm");
    return call ? call(this, count) : *this;
}

Server &Server::set_socket_options(SocketOptions socket_options)
{
    static const auto call = HttplibLibrary::library().function<Server &(*)(Server *, SocketOptions)>(
        "_ZN7httplib6Server18set_socket_optionsESt8functionIFviEE");
    // The std::function is moved into the call, which takes it by value as the member function's
    // own signature does.
    return call ? call(this, std::move(socket_options)) : *this;
}

Server &Server::set_pre_routing_handler(HandlerWithResponse handler)
{
    static const auto call = HttplibLibrary::library().function<Server &(*)(Server *, HandlerWithResponse)>(
        "_ZN7httplib6Server23set_pre_routing_handlerESt8functionIFNS0_15HandlerResponseERKNS_7RequestERNS_"
        "8ResponseEEE");
    return call ? call(this, std::move(handler)) : *this;
}

std::string Request::get_header_value(const std::string &key, size_t id) const
{
    static const auto call =
        HttplibLibrary::library().function<std::string (*)(const Request *, const std::string &, size_t)>(
            "_ZNK7httplib7Request16get_header_valueERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEm");
    // Returns an empty string when the symbol is missing, which requestedRange() treats as no
    // Range header.
    return call ? call(this, key, id) : std::string();
}

void Response::set_header(const std::string &key, const std::string &val)
{
    static const auto call =
        HttplibLibrary::library().function<void (*)(Response *, const std::string &, const std::string &)>(
            "_ZN7httplib8Response10set_headerERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_");
    if (call)
        call(this, key, val);
}

void Response::set_content(const char *s, size_t n, const std::string &content_type)
{
    static const auto call =
        HttplibLibrary::library().function<void (*)(Response *, const char *, size_t, const std::string &)>(
            "_ZN7httplib8Response11set_contentEPKcmRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
    if (call)
        call(this, s, n, content_type);
}

void Response::set_content(const std::string &s, const std::string &content_type)
{
    static const auto call =
        HttplibLibrary::library().function<void (*)(Response *, const std::string &, const std::string &)>(
            "_ZN7httplib8Response11set_contentERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_");
    if (call)
        call(this, s, content_type);
}

void Response::set_content_provider(size_t length, const std::string &content_type, ContentProvider provider,
                                    ContentProviderResourceReleaser resource_releaser)
{
    static const auto call = HttplibLibrary::library()
                                 .function<void (*)(Response *, size_t, const std::string &, ContentProvider,
                                                    ContentProviderResourceReleaser)>(
                                     "_ZN7httplib8Response20set_content_providerEmRKNSt7__cxx1112basic_stringIcSt11char_"
                                     "traitsIcESaIcEEESt8functionIFbmmRNS_8DataSinkEEES9_IFvbEE");
    // Without the symbol the provider and releaser are dropped and the call does nothing.
    if (call)
        call(this, length, content_type, std::move(provider), std::move(resource_releaser));
}

} // namespace httplib

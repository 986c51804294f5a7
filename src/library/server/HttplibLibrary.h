#pragma once

#include "platform/LazyLibrary.h"

namespace httplib {
class Server;
}

// cpp-httplib, with the OpenSSL it is built with, opened when the on-device server first starts:
// none of it is loaded before. HttplibLibrary.cpp defines the library's functions the server
// calls; a server is made here, since the library's own constructor is not one of them.
class HttplibLibrary final
{
public:
    static LazyLibrary &library();
    // A new server, owned by the caller (deleted as usual); null when the library cannot be loaded.
    static httplib::Server *newServer();
};

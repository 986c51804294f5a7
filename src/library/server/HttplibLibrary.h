#pragma once

#include "platform/LazyLibrary.h"

// cpp-httplib, with the OpenSSL it is built with, opened when the on-device server first starts:
// none of it is loaded before. HttplibLibrary.cpp defines the library's functions the server
// calls, the base part of a server's construction and destruction among them.
class HttplibLibrary final
{
public:
    static LazyLibrary &library();
    // Whether the library is there: checked before a server is made, which cannot fail.
    static bool load();
};

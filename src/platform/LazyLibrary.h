#pragma once

#include "platform/Logger.h"

#include <mutex>
#include <vector>

// A shared library the program opens when one of its functions is first called rather than at
// start: the playback engines and the on-device server's HTTP library, with what they bring in
// (OpenSSL, GStreamer's and VLC's own libraries), are not loaded until a movie plays or the server
// starts; the Secret Service client and GLib's object system not until a Secret Service is asked. A small file per library defines the functions the program calls, each handing the call
// to the library's own, so that the code calling them is written as if linked. Safe from any
// thread: the library opens once.
class LazyLibrary final
{
    QS_DECLARE_LOGGING
public:
    // The libraries by file name (their soname), searched in this order for each function.
    explicit LazyLibrary(std::vector<const char *> sonames);
    LazyLibrary(const LazyLibrary &) = delete;
    LazyLibrary &operator=(const LazyLibrary &) = delete;

    // The function's address, opening the libraries on the first call. Null when one of them
    // cannot be opened or none has the function; the log says which, once.
    void *symbol(const char *name);
    // The address as a function pointer of the given type.
    template <typename Pointer>
    Pointer function(const char *name)
    {
        return reinterpret_cast<Pointer>(symbol(name));
    }
    // Calls the library's function of that name and declaration; found once. Without the library
    // the call does nothing and answers a zero value, which the callers take as a failure (no
    // instance, no element) just as when the library itself fails.
    template <auto &Function, typename... Args>
    auto call(const char *name, Args... args)
    {
        using Pointer = decltype(&Function);
        static const Pointer found = function<Pointer>(name);
        using Result = decltype(found(args...));
        if (!found)
            return Result();
        return found(args...);
    }

private:
    void open();

    std::vector<const char *> sonames_;
    std::vector<void *> handles_;
    std::once_flag opened_;
};

/*
 * Opens the listed libraries once, on the first symbol lookup, and searches them in the given
 * order for each name.
 */
#include "platform/LazyLibrary.h"

#include <dlfcn.h>

QS_DEFINE_LOGGING(LazyLibrary, 7)

LazyLibrary::LazyLibrary(std::vector<const char *> sonames)
    : sonames_(std::move(sonames))
{
}

void LazyLibrary::open()
{
    for (const char *soname : sonames_) {
        // Global, as when linked: the libraries' own plugins may look for their functions there.
        void *handle = dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
        if (!handle) {
            QSLogError("cannot load %@: %@", QString::fromLatin1(soname), QString::fromLocal8Bit(dlerror()));
            // One library failing drops every handle taken so far, so later lookups find nothing
            // rather than a partial set.
            handles_.clear();
            return;
        }
        handles_.push_back(handle);
    }
}

void *LazyLibrary::symbol(const char *name)
{
    std::call_once(opened_, [this] { open(); });
    for (void *handle : handles_) {
        if (void *found = dlsym(handle, name))
            return found;
    }
    // With no handles, the failure to open was already logged, so only a missing function is
    // logged here.
    if (!handles_.empty())
        QSLogError("%@ not found in %@", QString::fromLatin1(name), QString::fromLatin1(sonames_.front()));
    return nullptr;
}

#include "platform/AllocatorPolicy.h"

#include <atomic>
#include <cstdlib> // names the C library (__GLIBC__)

#if defined(__GLIBC__)
#include <dlfcn.h>
#include <gnu/lib-names.h>
#include <malloc.h>
#endif

namespace {
std::atomic<bool> applied{false};

#if defined(__GLIBC__)
// glibc's own starting values of both thresholds (DEFAULT_MMAP_THRESHOLD_MIN, DEFAULT_TRIM_THRESHOLD).
constexpr int StartingThreshold = 128 * 1024;
#endif
} // namespace

bool AllocatorPolicy::glibcServesMalloc()
{
#if defined(__GLIBC__)
    // The malloc every call of the process reaches, beside the C library's own: a sanitizer's or
    // a preloaded allocator comes first in the lookup and answers instead.
    void *libc = dlopen(LIBC_SO, RTLD_NOW | RTLD_NOLOAD);
    if (!libc)
        return false;
    void *own = dlsym(libc, "malloc");
    dlclose(libc);
    return own && own == dlsym(RTLD_DEFAULT, "malloc");
#else
    return false;
#endif
}

bool AllocatorPolicy::apply()
{
    if (applied)
        return true;
    if (!glibcServesMalloc())
        return false;
#if defined(__GLIBC__)
    // Setting either one stops glibc raising both; each is set, as a block freed before this call
    // may have raised them already.
    if (mallopt(M_MMAP_THRESHOLD, StartingThreshold) != 1 || mallopt(M_TRIM_THRESHOLD, StartingThreshold) != 1)
        return false;
    applied = true;
#endif
    return applied;
}

void AllocatorPolicy::releaseFreePages()
{
#if defined(__GLIBC__)
    // What the heaps hold free, their tops and the pages inside them: freed pictures included.
    if (applied)
        malloc_trim(0);
#endif
}

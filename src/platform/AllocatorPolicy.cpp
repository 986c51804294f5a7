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
// The engines allocate and free decoded pictures, their pools and codec buffers of 128 KiB to
// some megabytes many times a play (GStreamer copies out every decoded picture). As mappings of
// their own, each cost a fresh mapping, its page faults and an unmap that stops every core the
// process runs on: blocks up to the largest size glibc's own rule ever raises the threshold to
// (DEFAULT_MMAP_THRESHOLD_MAX, 32 MiB on 64 bits) come from the heaps instead.
constexpr int HeapBlockLimit = int(4 * 1024 * 1024 * sizeof(long));
// The heap gives back its free top past this: above two decoded 1080p pictures, so that a picture
// freed and allocated again each frame does not hand its pages back and fault them in anew each
// time. What it holds below its top goes back where a stop asks for it (releaseFreePages).
constexpr int TrimThreshold = 8 * 1024 * 1024;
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
    // One heap for every thread, so that what one movie's threads free is what the next movie's
    // threads are given; with a heap per group of threads (up to eight per core), each kept the
    // free memory of the threads last on it. Setting either threshold also stops glibc from
    // raising both as blocks are freed.
    if (mallopt(M_ARENA_MAX, 1) != 1 || mallopt(M_MMAP_THRESHOLD, HeapBlockLimit) != 1
        || mallopt(M_TRIM_THRESHOLD, TrimThreshold) != 1)
        return false;
    applied = true;
#endif
    return applied;
}

void AllocatorPolicy::releaseFreePages()
{
#if defined(__GLIBC__)
    // The free pages inside the heap, freed pictures included, and its free top.
    if (applied)
        malloc_trim(0);
#endif
}

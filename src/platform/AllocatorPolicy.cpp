#include "platform/AllocatorPolicy.h"

#include <cstdlib> // names the C library (__GLIBC__)

// Under AddressSanitizer its own allocator serves every block: glibc's heaps stay unused and
// uninitialised, and malloc_trim() from two threads at once would race to initialise them (a
// crash or a heap lock never given back). The policy is glibc's allocator's alone.
#if defined(__SANITIZE_ADDRESS__)
#define REELCAST_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REELCAST_SANITIZER_ALLOCATOR 1
#endif
#endif

#if defined(__GLIBC__) && !defined(REELCAST_SANITIZER_ALLOCATOR)
#define REELCAST_GLIBC_ALLOCATOR 1
#include <malloc.h>

namespace {
// glibc's own starting values of both thresholds (DEFAULT_MMAP_THRESHOLD_MIN, DEFAULT_TRIM_THRESHOLD).
constexpr int StartingThreshold = 128 * 1024;
} // namespace
#endif

void AllocatorPolicy::holdThresholds()
{
#if defined(REELCAST_GLIBC_ALLOCATOR)
    // Setting either one stops glibc raising both; each is set, as a block freed before this call
    // may have raised them already.
    mallopt(M_MMAP_THRESHOLD, StartingThreshold);
    mallopt(M_TRIM_THRESHOLD, StartingThreshold);
#endif
}

void AllocatorPolicy::releaseFreePages()
{
#if defined(REELCAST_GLIBC_ALLOCATOR)
    malloc_trim(0);
#endif
}

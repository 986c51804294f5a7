#include "platform/AllocatorPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>

namespace {
// glibc's own starting values of both thresholds (DEFAULT_MMAP_THRESHOLD_MIN, DEFAULT_TRIM_THRESHOLD).
constexpr int StartingThreshold = 128 * 1024;
} // namespace
#endif

void AllocatorPolicy::holdThresholds()
{
#if defined(__GLIBC__)
    // Setting either one stops glibc raising both; each is set, as a block freed before this call
    // may have raised them already.
    mallopt(M_MMAP_THRESHOLD, StartingThreshold);
    mallopt(M_TRIM_THRESHOLD, StartingThreshold);
#endif
}

void AllocatorPolicy::releaseFreePages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

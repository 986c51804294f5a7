// The allocator policy test's child: sets the policy as the program's main() does, then says
// whether it was applied and, where it was, where glibc now puts a picture-sized block and a
// block another thread allocates.
#include "platform/AllocatorPolicy.h"

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <thread>
#include <unistd.h>

int main()
{
    if (!AllocatorPolicy::apply()) {
        std::puts("left alone");
        return 0;
    }
    std::puts("applied");
    // A 1920x1080 picture in 32-bit colour, written to so that it is not left out.
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    auto *picture = static_cast<volatile char *>(std::malloc(1920 * 1080 * 4));
    if (!picture)
        return 1;
    picture[0] = 1;
    const bool mapped = mallinfo2().hblkhd > mappedBefore;
    std::free(const_cast<char *>(picture));
    std::puts(mapped ? "a picture-sized block mapped" : "a picture-sized block from a heap");
    // Above the sizes each thread caches for itself and below glibc's first mapping threshold, so
    // that it comes from a heap whatever the thresholds.
    void *fromThread = nullptr;
    std::thread([&fromThread] { fromThread = std::malloc(64 * 1024); }).join();
    if (!fromThread)
        return 1;
    // The main thread's heap lies below the program break; a heap of another thread's is mapped
    // elsewhere.
    const auto *end = static_cast<const char *>(sbrk(0));
    const auto *block = static_cast<const char *>(fromThread);
    const bool mainHeap = block < end && block >= end - mallinfo2().arena;
    std::free(fromThread);
    std::puts(mainHeap ? "a thread's block from the main thread's heap" : "a thread's block from a heap of its own");
    return 0;
}

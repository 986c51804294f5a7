// The allocator policy test's child: sets the policy as the program's main() does, then says
// whether it was applied and, where it was, where glibc now puts a picture-sized block.
#include "platform/AllocatorPolicy.h"

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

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
    return 0;
}

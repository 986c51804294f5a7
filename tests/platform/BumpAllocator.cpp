// An allocator of its own for the allocator policy test, preloaded ahead of the C library as
// jemalloc or tcmalloc would be: blocks cut one after another from mappings of its own, never
// handed back. Enough for a child that lives a moment.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>

namespace {
// 64 MiB per mapping; a request whose size plus header plus alignment exceeds this fails outright.
constexpr std::size_t ChunkBytes = std::size_t(64) << 20;
constexpr std::size_t HeaderBytes = 16; // the block's size, keeping 16-byte alignment

// next is the first unused address in the current mapping and end is its limit. Both start at 0,
// and the start != 0 test forces a mapping on first use.
std::atomic<std::uintptr_t> next{0};
std::atomic<std::uintptr_t> end{0};
std::atomic_flag growing = ATOMIC_FLAG_INIT;

void *cut(std::size_t size, std::size_t alignment)
{
    if (alignment < HeaderBytes)
        alignment = HeaderBytes;
    const std::size_t want = size + HeaderBytes + alignment;
    if (want < size || want > ChunkBytes)
        return nullptr;
    for (;;) {
        std::uintptr_t start = next.load();
        // Rounds up past the 16-byte header to the alignment, e.g. start 0x1000 with alignment 16
        // gives block 0x1010, and the size is written at 0x1000.
        const std::uintptr_t block = (start + HeaderBytes + alignment - 1) & ~(alignment - 1);
        const std::uintptr_t after = block + size;
        if (start != 0 && after <= end.load()) {
            // Only the thread whose compare-exchange succeeds owns the block; the others retry
            // from the new next.
            if (next.compare_exchange_weak(start, after)) {
                *reinterpret_cast<std::size_t *>(block - HeaderBytes) = size;
                return reinterpret_cast<void *>(block);
            }
            continue;
        }
        // A spin lock so that only one thread maps a new chunk at a time.
        while (growing.test_and_set())
            ;
        // If another thread already moved next, its new chunk is used instead of mapping again;
        // the unused tail of the old chunk is abandoned.
        if (next.load() == start) {
            void *chunk = mmap(nullptr, ChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (chunk == MAP_FAILED) {
                growing.clear();
                return nullptr;
            }
            end = reinterpret_cast<std::uintptr_t>(chunk) + ChunkBytes;
            next = reinterpret_cast<std::uintptr_t>(chunk);
        }
        growing.clear();
    }
}

std::size_t sizeOf(void *block)
{
    return block ? *reinterpret_cast<std::size_t *>(static_cast<char *>(block) - HeaderBytes) : 0;
}
} // namespace

extern "C" {
void *malloc(std::size_t size) noexcept
{
    void *block = cut(size, HeaderBytes);
    if (!block)
        errno = ENOMEM;
    return block;
}

// Blocks are never reused, so freeing does nothing.
void free(void *) noexcept {}

void *calloc(std::size_t count, std::size_t size) noexcept
{
    // A count and size whose product would overflow gives null instead of a short block.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    return malloc(count * size); // fresh mappings are zero
}

void *realloc(void *block, std::size_t size) noexcept
{
    void *moved = malloc(size);
    if (moved && block) {
        const std::size_t old = sizeOf(block);
        // Copies the smaller of the recorded old size and the new size; the old block stays where
        // it is.
        std::memcpy(moved, block, old < size ? old : size);
    }
    return moved;
}

void *aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    return cut(size, alignment);
}

void *memalign(std::size_t alignment, std::size_t size) noexcept
{
    return cut(size, alignment);
}

int posix_memalign(void **result, std::size_t alignment, std::size_t size) noexcept
{
    void *block = cut(size, alignment);
    if (!block)
        return ENOMEM;
    *result = block;
    return 0;
}

void *valloc(std::size_t size) noexcept
{
    return cut(size, 4096);
}

void *pvalloc(std::size_t size) noexcept
{
    // The size is rounded up to a whole page: 5000 becomes 8192.
    return cut((size + 4095) & ~std::size_t(4095), 4096);
}

std::size_t malloc_usable_size(void *block) noexcept
{
    // The size that was asked for and recorded in the header, not the room the block actually
    // took.
    return sizeOf(block);
}
}

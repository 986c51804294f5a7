/*
 * Keeps the latest log lines in static slots that a crash handler can dump without locks or
 * allocation. store() claims a line number from a shared counter and writes slot number %
 * SlotCount under that slot's sequence counter. writeTo() rereads the last SlotCount numbers and
 * writes out only the copies that the counter confirms.
 */
#include "analytics/CrashLogRing.h"

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace {

struct Slot
{
    // Odd while the slot is being written; the line's number in the ring follows every write.
    std::atomic<std::uint64_t> version{0};
    std::atomic<std::uint64_t> index{0};
    std::atomic<std::uint32_t> length{0};
    char bytes[CrashLogRing::SlotBytes];
};

static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

Slot ringSlots[CrashLogRing::SlotCount];
std::atomic<std::uint64_t> written{0}; // lines ever started; line n lives in slot n % SlotCount

// Stops at the first failed or zero-length write, and the rest of the data is dropped.
void writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= std::size_t(n);
    }
}

void store(const QByteArray &line)
{
    // Claiming the number first gives each line its own slot; line number 69, for example, goes to
    // slot 69 % 64 = 5.
    const std::uint64_t number = written.fetch_add(1, std::memory_order_acq_rel);
    Slot &slot = ringSlots[number % CrashLogRing::SlotCount];
    const std::uint64_t version = slot.version.load(std::memory_order_relaxed);
    // The odd version marks the rewrite, and the release fence makes it visible before any new
    // byte.
    slot.version.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    const std::size_t size = std::min<std::size_t>(std::size_t(line.size()), CrashLogRing::SlotBytes);
    std::memcpy(slot.bytes, line.constData(), size);
    // A 600-byte line keeps 512 bytes, and the last of them is replaced by a line feed.
    if (size == CrashLogRing::SlotBytes)
        slot.bytes[size - 1] = '\n';
    slot.length.store(std::uint32_t(size), std::memory_order_relaxed);
    slot.index.store(number, std::memory_order_relaxed);
    slot.version.store(version + 2, std::memory_order_release);
}

} // namespace

void CrashLogRing::write(const LogMessage &message)
{
    const QString stamp = message.timestamp.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss:zzz"));
    store((stamp + QStringLiteral("  ") + message.text + QLatin1Char('\n')).toUtf8());
}

void CrashLogRing::writeTo(int fd)
{
    const std::uint64_t end = written.load(std::memory_order_acquire);
    // With 70 lines written, numbers 6 to 69 are read, in slots 6 to 63 and then 0 to 5, so the
    // oldest line comes first.
    const std::uint64_t begin = end > std::uint64_t(SlotCount) ? end - SlotCount : 0;
    char copy[SlotBytes];
    for (std::uint64_t number = begin; number < end; ++number) {
        const Slot &slot = ringSlots[number % SlotCount];
        const std::uint64_t before = slot.version.load(std::memory_order_acquire);
        if (before & 1)
            continue; // being replaced by a newer line
        const std::uint32_t length = std::min<std::uint32_t>(slot.length.load(std::memory_order_relaxed), SlotBytes);
        const std::uint64_t index = slot.index.load(std::memory_order_relaxed);
        std::memcpy(copy, slot.bytes, length);
        std::atomic_thread_fence(std::memory_order_acquire);
        // A changed version means a writer touched the slot during the copy, and a different index
        // means the slot already holds a later line.
        if (slot.version.load(std::memory_order_relaxed) != before || index != number)
            continue;
        writeAll(fd, copy, length);
    }
}

void CrashLogRing::clear()
{
    for (Slot &slot : ringSlots) {
        slot.version.store(0, std::memory_order_relaxed);
        slot.index.store(0, std::memory_order_relaxed);
        slot.length.store(0, std::memory_order_relaxed);
    }
    written.store(0, std::memory_order_release);
}

#pragma once

#include "platform/Logger.h"

// The last log lines for the crash reports: a log sink (handed to QS_Logging at start-up) that
// copies each line into a fixed ring of slots in static storage. A crash handler reads the ring
// with writeTo(), which takes no lock and allocates nothing. Each slot is guarded by a sequence
// counter, so a line being replaced while the handler reads it is skipped, never torn.
class CrashLogRing final : public LogSink
{
public:
    static constexpr int SlotCount = 64;
    static constexpr int SlotBytes = 512; // a longer line is cut, keeping its line feed

    // "<local time yyyy/MM/dd HH:mm:ss:zzz>  <text>\n", as in the log file.
    void write(const LogMessage &message) override;

    // Writes the kept lines, oldest first, to fd. Async-signal-safe.
    static void writeTo(int fd);
    // Test-only: empties the ring.
    static void clear();
};

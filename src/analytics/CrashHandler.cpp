/*
 * Writes a crash report file when the process dies from a fatal signal or std::terminate, then
 * lets the default action end it. install() does everything that may allocate up front. It formats
 * the report prefix and copies the header into static buffers, warms up backtrace(), sets an
 * alternate signal stack and saves the previous handlers, which uninstall() restores. The signal
 * handler uses only those buffers, write()-based helpers and CrashLogRing. onTerminate() records
 * the exception text and aborts, so an uncaught exception reaches the handler as SIGABRT with a
 * reason line. A repeated install() only refreshes the prefix and header.
 */
#include "analytics/CrashHandler.h"

#include "analytics/CrashLogRing.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int handledSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int signalCount = int(sizeof handledSignals / sizeof handledSignals[0]);
constexpr std::size_t pathBytes = 4096;
constexpr std::size_t headerBytes = 4096;
constexpr std::size_t whatBytes = 512;
constexpr std::size_t altStackBytes = 256 * 1024;
constexpr int maxFrames = 64;

// Everything the handler reads is prepared here beforehand: it must not allocate.
char reportPrefix[pathBytes];  // "<folder>/crash-<start time>-"
// Cut to headerBytes by install(); its length is kept separately because the header need not end
// in a NUL byte.
char reportHeader[headerBytes];
std::size_t reportHeaderLength = 0;
char exceptionWhat[whatBytes];
// Set by onTerminate() before abort(), so the handler knows that this SIGABRT came from
// std::terminate.
volatile std::sig_atomic_t terminating = 0;
// Kernel thread id of the one thread allowed to write the report; 0 while no thread has claimed
// it.
std::atomic<pid_t> handlingThread{0};

bool installed = false;
struct sigaction previousActions[signalCount];
std::terminate_handler previousTerminate = nullptr;
stack_t previousStack;
// Registered with sigaltstack() so the handler can run even when the crashing stack is exhausted;
// sigaltstack() applies to the thread that calls it.
alignas(16) char alternateStack[altStackBytes];

// ---- async-signal-safe writing

void writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // An error or a zero-byte write stops the loop; the report keeps whatever was written so
        // far.
        if (n <= 0)
            return;
        data += n;
        size -= std::size_t(n);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

// Digits of value in base into buffer (at least 24 bytes); answers the text.
const char *formatNumber(char *buffer, std::size_t size, unsigned long value, unsigned base)
{
    // Fills backwards from the end. The do-while writes "0" for zero, and 255 in base 16 gives
    // "ff"; a 24-byte buffer holds any unsigned long in base 10.
    char *p = buffer + size - 1;
    *p = '\0';
    do {
        *--p = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0 && p > buffer);
    return p;
}

void writeNumber(int fd, unsigned long value, unsigned base = 10)
{
    char buffer[24];
    writeText(fd, formatNumber(buffer, sizeof buffer, value, base));
}

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "?";
    }
}

// strncpy-like, always terminated.
void copyText(char *to, std::size_t size, const char *from)
{
    std::size_t i = 0;
    // A null source gives an empty string; size must be at least 1.
    for (; from && from[i] != '\0' && i + 1 < size; ++i)
        to[i] = from[i];
    to[i] = '\0';
}

void writeReport(int signal, const siginfo_t *info)
{
    // Room for the prefix plus the process id and ".crash".
    char path[pathBytes + 32];
    copyText(path, sizeof path, reportPrefix);
    char pid[24];
    const std::size_t prefixLength = std::strlen(path);
    copyText(path + prefixLength, sizeof path - prefixLength, formatNumber(pid, sizeof pid, unsigned(getpid()), 10));
    const std::size_t nameLength = std::strlen(path);
    copyText(path + nameLength, sizeof path - nameLength, ".crash");

    // O_EXCL never overwrites an existing file: if a report with this name exists, nothing is
    // written.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeAll(fd, reportHeader, reportHeaderLength);
    writeText(fd, "signal: ");
    writeNumber(fd, unsigned(signal));
    writeText(fd, " (");
    writeText(fd, signalName(signal));
    writeText(fd, ")\n");
    if (terminating) {
        writeText(fd, "reason: std::terminate\n");
        if (exceptionWhat[0] != '\0') {
            writeText(fd, "exception: ");
            writeText(fd, exceptionWhat);
            writeText(fd, "\n");
        }
    }
    // The address line is skipped for SIGABRT, which is raised rather than caused by a memory
    // access.
    if (signal != SIGABRT && info) {
        writeText(fd, "address: 0x");
        writeNumber(fd, reinterpret_cast<unsigned long>(info->si_addr), 16);
        writeText(fd, "\n");
    }
    writeText(fd, "frames:\n");
    void *frames[maxFrames];
    const int count = backtrace(frames, maxFrames);
    // backtrace_symbols_fd() writes the symbol lines straight to the file, without the buffer that
    // backtrace_symbols() allocates.
    backtrace_symbols_fd(frames, count, fd);
    writeText(fd, "log:\n");
    CrashLogRing::writeTo(fd);
    ::close(fd);
}

void restoreDefaultAndRaise(int signal)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    // With the default action restored, the re-raised signal ends the process instead of entering
    // this handler again.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // Still blocked while this handler runs: delivered, with the default action, when it returns
    // (a fault re-executes its instruction and dies the same way).
    raise(signal);
}

void onSignal(int signal, siginfo_t *info, void *)
{
    // A thread id is needed because getpid() is the same in every thread.
    const pid_t self = pid_t(syscall(SYS_gettid));
    pid_t expected = 0;
    // The first thread to swap 0 for its own id writes the report.
    if (!handlingThread.compare_exchange_strong(expected, self)) {
        if (expected == self) {
            // The handler itself crashed: the report stays as far as it got.
            restoreDefaultAndRaise(signal);
            return;
        }
        // Another thread is writing the report; it ends the process.
        for (;;)
            pause();
    }
    writeReport(signal, info);
    restoreDefaultAndRaise(signal);
}

[[noreturn]] void onTerminate()
{
    terminating = 1;
    // Null when terminate was called without an active exception; then no exception line is
    // written.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            // Rethrown only to reach what(); this runs in terminate, not inside a signal handler.
            std::rethrow_exception(current);
        } catch (const std::exception &error) {
            copyText(exceptionWhat, sizeof exceptionWhat, error.what());
        } catch (...) {
            copyText(exceptionWhat, sizeof exceptionWhat, "an exception of unknown type");
        }
    }
    // abort() raises SIGABRT, which onSignal() reports with the terminate reason because
    // terminating is now set.
    std::abort();
}

} // namespace

bool CrashHandler::install(const QString &folder, const QByteArray &header)
{
    if (!Paths::ensureDir(folder))
        return false;
    // Example: folder f and process id 123 name the report "f/crash-<yyyyMMdd-HHmmss>-123.crash".
    const QByteArray prefix = QFile::encodeName(folder) + "/crash-"
        + Clock::current().now().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1() + '-';
    // A prefix that would not fit with its terminator is refused rather than cut.
    if (std::size_t(prefix.size()) >= pathBytes)
        return false;
    copyText(reportPrefix, sizeof reportPrefix, prefix.constData());
    reportHeaderLength = std::min<std::size_t>(std::size_t(header.size()), headerBytes);
    std::memcpy(reportHeader, header.constData(), reportHeaderLength);
    // Already installed: only the prefix and header changed.
    if (installed)
        return true;

    // The first backtrace() loads the unwinder, which allocates: never in a handler.
    void *frames[2];
    backtrace(frames, 2);

    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, &previousStack);

    for (int i = 0; i < signalCount; ++i) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = onSignal;
        // SA_SIGINFO supplies siginfo_t for the address line; SA_ONSTACK runs the handler on the
        // alternate stack.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        // No extra signals are blocked; the signal being handled stays blocked, which
        // restoreDefaultAndRaise() relies on.
        sigemptyset(&action.sa_mask);
        sigaction(handledSignals[i], &action, &previousActions[i]);
    }
    previousTerminate = std::set_terminate(onTerminate);
    installed = true;
    return true;
}

void CrashHandler::uninstall()
{
    if (!installed)
        return;
    for (int i = 0; i < signalCount; ++i)
        sigaction(handledSignals[i], &previousActions[i], nullptr);
    std::set_terminate(previousTerminate);
    // Restores the alternate stack setting saved by install().
    sigaltstack(&previousStack, nullptr);
    installed = false;
}

bool CrashHandler::isInstalled()
{
    return installed;
}

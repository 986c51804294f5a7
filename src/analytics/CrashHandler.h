#pragma once

#include <QByteArray>
#include <QString>

// The crash core: handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT, and for
// std::terminate, that write one report file and let the process die of the signal. The handlers
// run on an alternate stack (the installing thread's; enough for a stack overflow on the main
// thread) and use only async-signal-safe calls: open/write/close, backtrace_symbols_fd and the
// lock-free CrashLogRing.
//
// A report, "<folder>/crash-<start time>-<pid>.crash" (created exclusively, 0600), holds:
//   <header given at installation>
//   signal: <number> (<name>)
//   reason: std::terminate           when std::terminate ended the process
//   exception: <what()>              when an exception caused it
//   address: 0x...                   for faults
//   frames:
//   <one line per frame>
//   log:
//   <the last log lines>
// After writing, the default action is restored and the signal raised again. A second thread that
// crashes meanwhile waits for the first to end the process; a crash inside the handler itself
// ends the process at once. Everything but the handlers runs on the main thread.
class CrashHandler
{
public:
    // Installs the handlers, writing reports into folder (created when missing). Installing again
    // only replaces the folder and header. False when the folder cannot be made.
    static bool install(const QString &folder, const QByteArray &header);
    // Restores the handlers, terminate handler and alternate stack found at installation.
    static void uninstall();
    static bool isInstalled();
};

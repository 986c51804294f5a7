#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: one Qt application for the process (offscreen, C locale), a
// private data root in a temporary folder (removed at exit), and the reply decoding of a helper
// request. The same target sources build with clang's libFuzzer (make fuzz) and with the replay
// driver of the normal test build.
namespace FuzzSupport {

// Every target calls it first, for each input: the first call makes the application and the data
// root; each later one takes down the singletons the previous input made (ProcessTeardown).
void initialize();

// The private data root (REELCAST_DATA_DIR; REELCAST_CLOUD_DIR is "<root>/Cloud").
QString dataRoot();

// A folder under the data root that is emptied before it is handed out.
QString freshFolder(const QString &name);

// The input as bytes (a deep copy).
QByteArray bytes(const uint8_t *data, size_t size);

// A helper's reply body as a helper request hands it to its success closure: an empty or single
// blank body is nil, a JSON body its value. False (and nil) when the request would have failed
// with "reply not JSON".
bool helperReply(const QByteArray &body, QVariant *reply);

// Runs what the code under test left on the main loop (queued calls, deferred deletes).
void settle();

// Writes the file whole (creating its folder); aborts when that fails, since the target could not
// test anything.
void writeFile(const QString &path, const QByteArray &bytes);

// Makes name a symbolic link to target; aborts when that fails, for the same reason.
void makeLink(const QString &target, const QString &name);

// Reports a broken expectation and aborts, so that libFuzzer keeps the input and the replay test
// fails.
[[noreturn]] void fail(const char *file, int line, const char *condition, const QString &detail);

} // namespace FuzzSupport

#define FUZZ_CHECK(condition, detail)                                                               \
    do {                                                                                            \
        if (!(condition))                                                                           \
            FuzzSupport::fail(__FILE__, __LINE__, #condition, (detail));                            \
    } while (false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

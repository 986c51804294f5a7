#include <glib.h>

#include "support/LibsecretDismissCriticals.h"

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>

namespace {
struct Known
{
    const char *domain;
    const char *message;
};
const Known KnownCriticals[] = {
    {"GLib-GIO", "g_task_return_error: assertion '!task->ever_returned' failed"},
    {"GLib-GIO", "g_task_return_error: assertion 'error != NULL' failed"},
};

std::atomic<int> toleratedCount{0};
std::atomic<bool> tolerating{false};

QByteArray objectOf(void *address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return QByteArray();
    const char *slash = std::strrchr(info.dli_fname, '/');
    return QByteArray(slash ? slash + 1 : info.dli_fname);
}

bool inGlib(const QByteArray &object)
{
    return object.startsWith("libglib-2.0.so") || object.startsWith("libgio-2.0.so");
}

// Whether the code that called into GLib for this message is libsecret's: the stack runs from this
// handler through GLib's logging (and GIO's task) to the first caller outside GLib.
bool raisedByLibsecret()
{
    void *frames[64];
    const int count = backtrace(frames, int(sizeof frames / sizeof *frames));
    bool passedGlib = false;
    for (int i = 0; i < count; ++i) {
        const QByteArray object = objectOf(frames[i]);
        if (inGlib(object)) {
            passedGlib = true;
            continue;
        }
        if (passedGlib)
            return object.startsWith("libsecret-1.so");
    }
    return false;
}

bool known(const gchar *domain, const gchar *message)
{
    for (const Known &critical : KnownCriticals) {
        if (g_strcmp0(domain, critical.domain) == 0 && g_strcmp0(message, critical.message) == 0)
            return true;
    }
    return false;
}

// GLib asks this before it aborts on a message made fatal: true keeps it fatal.
gboolean staysFatal(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer)
{
    if (!(level & G_LOG_LEVEL_CRITICAL) || !known(domain, message) || !raisedByLibsecret())
        return TRUE;
    ++toleratedCount;
    qInfo("Tolerated libsecret's own critical after a dismissed prompt (%s: %s)", domain, message);
    return FALSE;
}
} // namespace

LibsecretDismissCriticals::LibsecretDismissCriticals()
{
    if (tolerating.exchange(true))
        qFatal("LibsecretDismissCriticals: one at a time");
    toleratedCount = 0;
    g_test_log_set_fatal_handler(&staysFatal, nullptr);
}

LibsecretDismissCriticals::~LibsecretDismissCriticals()
{
    g_test_log_set_fatal_handler(nullptr, nullptr);
    tolerating = false;
}

int LibsecretDismissCriticals::tolerated() const
{
    return toleratedCount;
}

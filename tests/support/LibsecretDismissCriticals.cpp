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
    bool followOn; // libsecret's release of a reply the vanished service never sent
};
const Known KnownCriticals[] = {
    {"GLib-GIO", "g_task_return_error: assertion '!task->ever_returned' failed", false},
    {"GLib-GIO", "g_task_return_error: assertion 'error != NULL' failed", false},
    {"GLib", "g_variant_unref: assertion 'value != NULL' failed", true},
};

std::atomic<int> toleratedCount{0};
std::atomic<int> followOnCount{0};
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

const Known *known(const gchar *domain, const gchar *message)
{
    for (const Known &critical : KnownCriticals) {
        if (g_strcmp0(domain, critical.domain) == 0 && g_strcmp0(message, critical.message) == 0)
            return &critical;
    }
    return nullptr;
}

// GLib asks this before it aborts on a message made fatal: true keeps it fatal.
gboolean staysFatal(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer)
{
    const Known *critical = known(domain, message);
    if (!(level & G_LOG_LEVEL_CRITICAL) || !critical || !raisedByLibsecret())
        return TRUE;
    ++(critical->followOn ? followOnCount : toleratedCount);
    qInfo("Tolerated libsecret's own critical after a dismissed prompt (%s: %s)", domain, message);
    return FALSE;
}
} // namespace

LibsecretDismissCriticals::LibsecretDismissCriticals()
{
    if (tolerating.exchange(true))
        qFatal("LibsecretDismissCriticals: one at a time");
    toleratedCount = 0;
    followOnCount = 0;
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

int LibsecretDismissCriticals::followOns() const
{
    return followOnCount;
}

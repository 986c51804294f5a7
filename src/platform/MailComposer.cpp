#include "platform/MailComposer.h"

#include "platform/XdgMailComposer.h"

#include <atomic>

namespace {
std::atomic<MailComposer *> installed{nullptr};

XdgMailComposer &xdgComposer()
{
    static XdgMailComposer composer;
    return composer;
}
} // namespace

MailComposer &MailComposer::current()
{
    MailComposer *composer = installed.load();
    return composer ? *composer : xdgComposer();
}

void MailComposer::setCurrent(MailComposer *composer)
{
    installed.store(composer);
}

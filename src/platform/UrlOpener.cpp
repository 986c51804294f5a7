/*
 * current() returns an opener installed by setCurrent, or else one lazily built desktop opener. An
 * atomic pointer holds the installed opener, so no lock is needed.
 */
#include "platform/UrlOpener.h"

#include "platform/DesktopUrlOpener.h"

#include <atomic>

namespace {
std::atomic<UrlOpener *> installed{nullptr};

DesktopUrlOpener &desktopOpener()
{
    static DesktopUrlOpener opener;
    return opener;
}
} // namespace

UrlOpener &UrlOpener::current()
{
    UrlOpener *opener = installed.load();
    return opener ? *opener : desktopOpener();
}

void UrlOpener::setCurrent(UrlOpener *opener)
{
    installed.store(opener);
}

void UrlOpener::canOpenUrlLater(const QUrl &url, std::function<void(bool)> answer)
{
    // The default answers synchronously, before returning.
    answer(canOpenUrl(url));
}

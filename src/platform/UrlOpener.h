#pragma once

#include <QUrl>
#include <functional>

// Hands URLs to the desktop: the system's own open, below the outgoing-URL guard. Nothing but
// the guard calls it. Tests install a recording opener so nothing leaves the test.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // Whether the desktop took the URL.
    virtual bool openUrl(const QUrl &url) = 0;
    // Whether some program is registered for the URL's scheme.
    virtual bool canOpenUrl(const QUrl &url) = 0;
    // The same answer given later, on the main thread, without holding it up meanwhile. By
    // default the answer of canOpenUrl(), given at once.
    virtual void canOpenUrlLater(const QUrl &url, std::function<void(bool)> answer);

    static UrlOpener &current();
    // Test-only: nullptr restores the desktop opener.
    static void setCurrent(UrlOpener *opener);
};

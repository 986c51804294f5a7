#pragma once

#include <QUrl>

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

    static UrlOpener &current();
    // Test-only: nullptr restores the desktop opener.
    static void setCurrent(UrlOpener *opener);
};

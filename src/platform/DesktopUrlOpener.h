#pragma once

#include "platform/UrlOpener.h"

#include <QString>

// Opens through QDesktopServices; asks xdg-mime which program handles a scheme.
class DesktopUrlOpener final : public UrlOpener
{
public:
    // xdgMime: the program answering "query default x-scheme-handler/<scheme>".
    explicit DesktopUrlOpener(const QString &xdgMime = QStringLiteral("xdg-mime"));

    bool openUrl(const QUrl &url) override;
    // True when the desktop names a default handler for the scheme. Waits up to 2 s for xdg-mime.
    bool canOpenUrl(const QUrl &url) override;

private:
    QString xdgMime_;
};

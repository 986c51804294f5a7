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
    // The same question with xdg-mime left running: the answer comes when it has finished (false
    // after 2 s). Main thread only.
    void canOpenUrlLater(const QUrl &url, std::function<void(bool)> answer) override;

private:
    // The MIME type asked about for the URL's scheme; empty for a malformed scheme.
    static QString handlerType(const QUrl &url);

    QString xdgMime_;
};

#pragma once

#include "platform/UrlOpener.h"

#include <QList>
#include <QSet>
#include <QString>

// Records what would have been handed to the desktop. Installs itself for its lifetime.
class RecordingUrlOpener final : public UrlOpener
{
public:
    RecordingUrlOpener();
    ~RecordingUrlOpener() override;

    bool openUrl(const QUrl &url) override;
    bool canOpenUrl(const QUrl &url) override;

    QList<QUrl> opened;
    QList<QUrl> asked;
    bool openResult = true;
    // The schemes canOpenUrl() answers true for.
    QSet<QString> handledSchemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
};

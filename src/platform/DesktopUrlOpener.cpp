#include "platform/DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>

namespace {
constexpr int queryTimeoutMs = 2000;
}

DesktopUrlOpener::DesktopUrlOpener(const QString &xdgMime)
    : xdgMime_(xdgMime)
{
}

bool DesktopUrlOpener::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool DesktopUrlOpener::canOpenUrl(const QUrl &url)
{
    // Only a well-formed scheme goes into the MIME type asked about.
    static const QRegularExpression schemePattern(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    const QString scheme = url.scheme().toLower();
    if (!schemePattern.match(scheme).hasMatch())
        return false;

    QProcess query;
    query.setProgram(xdgMime_);
    query.setArguments({QStringLiteral("query"), QStringLiteral("default"),
                        QStringLiteral("x-scheme-handler/") + scheme});
    query.setStandardInputFile(QProcess::nullDevice());
    query.start();
    if (!query.waitForFinished(queryTimeoutMs)) {
        query.kill();
        query.waitForFinished();
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0
           && !query.readAllStandardOutput().trimmed().isEmpty();
}

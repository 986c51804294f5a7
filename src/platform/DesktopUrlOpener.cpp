/*
 * Opens URLs through QDesktopServices and asks an xdg-mime program for the default handler of
 * "x-scheme-handler/<scheme>". canOpenUrl asks and waits up to 2 s. canOpenUrlLater asks through a
 * QProcess owned by the application and answers through a callback. Both count a normal exit with
 * code 0 and non-empty output as a handler found.
 */
#include "platform/DesktopUrlOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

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

QString DesktopUrlOpener::handlerType(const QUrl &url)
{
    // Only a well-formed scheme goes into the MIME type asked about.
    static const QRegularExpression schemePattern(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    // Lowercased first, so "HTTP" asks about http. An empty scheme fails the pattern, so a
    // relative URL gives no type.
    const QString scheme = url.scheme().toLower();
    if (!schemePattern.match(scheme).hasMatch())
        return {};
    return QStringLiteral("x-scheme-handler/") + scheme;
}

bool DesktopUrlOpener::canOpenUrl(const QUrl &url)
{
    const QString type = handlerType(url);
    if (type.isEmpty())
        return false;
    QProcess query;
    query.setProgram(xdgMime_);
    query.setArguments({QStringLiteral("query"), QStringLiteral("default"), type});
    // Closed input keeps the program from waiting on a terminal.
    query.setStandardInputFile(QProcess::nullDevice());
    query.start();
    // On timeout the process is killed and reaped before the local QProcess goes out of scope.
    if (!query.waitForFinished(queryTimeoutMs)) {
        query.kill();
        query.waitForFinished();
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0
           && !query.readAllStandardOutput().trimmed().isEmpty();
}

void DesktopUrlOpener::canOpenUrlLater(const QUrl &url, std::function<void(bool)> answer)
{
    const QString type = handlerType(url);
    if (type.isEmpty()) {
        answer(false);
        return;
    }
    // Held by the application, so that a question still open at quit goes with it.
    auto *query = new QProcess(QCoreApplication::instance());
    query->setProgram(xdgMime_);
    query->setArguments({QStringLiteral("query"), QStringLiteral("default"), type});
    query->setStandardInputFile(QProcess::nullDevice());
    auto *timeout = new QTimer(query);
    timeout->setSingleShot(true);
    // Answers once: when the program ends, fails to start, or runs out of time.
    auto finish = std::make_shared<std::function<void(bool)>>(std::move(answer));
    auto done = [query, finish](bool found) {
        if (!*finish)
            return;
        const auto reply = std::move(*finish);
        *finish = nullptr;
        // Disconnected before the kill so the signals it raises reach no slot.
        query->disconnect();
        if (query->state() != QProcess::NotRunning)
            query->kill();
        query->deleteLater();
        // Called last, from the local copy, after the process is queued for deletion.
        reply(found);
    };
    QObject::connect(query, &QProcess::finished, query, [query, done](int code, QProcess::ExitStatus status) {
        done(status == QProcess::NormalExit && code == 0 && !query->readAllStandardOutput().trimmed().isEmpty());
    });
    QObject::connect(query, &QProcess::errorOccurred, query, [done](QProcess::ProcessError error) {
        // Only a failed start brings no finished signal; a crash still ends in finished with
        // CrashExit and so gives false.
        if (error == QProcess::FailedToStart)
            done(false);
    });
    QObject::connect(timeout, &QTimer::timeout, query, [done] { done(false); });
    // Started before the process, so the 2 s count covers starting it as well.
    timeout->start(queryTimeoutMs);
    query->start();
}

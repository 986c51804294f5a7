#include "support/MdnsLab.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>

MdnsLab::MdnsLab()
{
    const QString exec = qEnvironmentVariable("REELCAST_LAB_EXEC");
    if (!exec.isEmpty())
        dir_ = QFileInfo(exec).absolutePath();
}

QString MdnsLab::unavailableReason() const
{
    const QByteArray unavailable = qgetenv("REELCAST_LAB_UNAVAILABLE");
    if (!unavailable.isEmpty())
        return "mDNS lab test skipped: " + QString::fromUtf8(unavailable);
    if (dir_.isEmpty())
        return QStringLiteral(
            "mDNS lab test skipped: run it through tests/lab/run-in-lab.sh, as root with network namespaces");
    return QString();
}

std::unique_ptr<QProcess> MdnsLab::startOnSideA(const QStringList &command, const QByteArray &ready) const
{
    // Guards against a program that never starts or never gets ready, not bounds: on two busy
    // cores a program built with the sanitizers takes many seconds to get going.
    constexpr int StartGuardMs = 30000;
    constexpr int ReadyGuardMs = 90000;
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QDir(dir_).filePath("mdns-lab-exec.sh"), QStringList{"a"} + command);
    if (!process->waitForStarted(StartGuardMs)) {
        qWarning("cannot start %s: %s", qPrintable(command.join(' ')), qPrintable(process->errorString()));
        return nullptr;
    }
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (!output.contains(ready) && waited.elapsed() < ReadyGuardMs && process->state() == QProcess::Running) {
        process->waitForReadyRead(int(qMax<qint64>(1, ReadyGuardMs - waited.elapsed())));
        output += process->readAll();
    }
    output += process->readAll();
    if (!output.contains(ready)) {
        const QString why = process->state() == QProcess::Running
            ? QStringLiteral("still running after %1 ms").arg(waited.elapsed())
            : QStringLiteral("ended with status %1 after %2 ms").arg(process->exitCode()).arg(waited.elapsed());
        qWarning("%s did not get ready (%s): %s", qPrintable(command.join(' ')), qPrintable(why), output.constData());
        stop(process);
        return nullptr;
    }
    return process;
}

void MdnsLab::stop(std::unique_ptr<QProcess> &process)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        // A helper ends its conversions (ffmpeg) as it stops: give it time.
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    process.reset();
}

bool MdnsLab::runScript(const QString &script, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QDir(dir_).filePath(script), arguments);
    // Longer than the scripts' own guards (a daemon start waits up to 60 s), so that they report.
    return process.waitForFinished(90000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

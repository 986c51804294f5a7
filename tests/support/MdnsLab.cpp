#include "support/MdnsLab.h"

#include <QDeadlineTimer>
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
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QDir(dir_).filePath("mdns-lab-exec.sh"), QStringList{"a"} + command);
    if (!process->waitForStarted(5000)) {
        qWarning("cannot start %s", qPrintable(command.join(' ')));
        return nullptr;
    }
    QByteArray output;
    QDeadlineTimer deadline(15000);
    while (!output.contains(ready) && !deadline.hasExpired() && process->state() == QProcess::Running) {
        process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        output += process->readAll();
    }
    if (!output.contains(ready)) {
        qWarning("%s did not get ready: %s", qPrintable(command.join(' ')), output.constData());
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
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

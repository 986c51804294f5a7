#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// The mDNS lab (tests/lab) as seen from a test running on its side B, started through tests/lab/run-in-lab.sh.
class MdnsLab
{
public:
    MdnsLab();

    // Why the lab cannot be used here; empty when it can.
    QString unavailableReason() const;
    QString dir() const { return dir_; }

    // A program run on side A of the lab; waits for a line containing ready on its output. Null when it fails.
    std::unique_ptr<QProcess> startOnSideA(const QStringList &command, const QByteArray &ready) const;
    // Ends the program (terminate, then kill) and drops it.
    static void stop(std::unique_ptr<QProcess> &process);
    // Runs one of the lab's scripts; true when it ends well.
    bool runScript(const QString &script, const QStringList &arguments) const;

private:
    QString dir_;
};

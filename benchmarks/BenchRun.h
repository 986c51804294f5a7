#pragma once

#include <QString>
#include <QTemporaryDir>

// What every measurement program starts with, made before its application object: settings,
// cloud files and logs of the run in a folder of its own (removed at the end), and windows
// offscreen unless a platform is asked for.
class BenchRun final
{
public:
    BenchRun();

    QString filePath(const QString &name) const { return dataRoot_.filePath(name); }
    // Any sound goes to ALSA's null device; before the first player.
    void silenceSound() const;
    // Google Benchmark's own run of the registered measurements: 1 for an argument it does not
    // know, else 0.
    static int measure(int &argc, char **argv);

private:
    QTemporaryDir dataRoot_;
};

#pragma once

#include "platform/ProcessTeardown.h"

#include <QString>
#include <QTemporaryDir>
#include <utility>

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
    // know or a measurement that ended with an error, else 0.
    static int measure(int &argc, char **argv);
    // The registered measurements, once the arguments are read: 1 when one of them ended with an
    // error (SkipWithError), each named on the error stream, else 0.
    static int runMeasurements();

    // The program's one T (a fixture with its servers, folders and helpers), made on first use and
    // dropped when the application object goes, before main returns: never left to static
    // destruction, where what it calls into (Qt, the logger, a library's own data) may be gone.
    template <class T>
    static T &shared()
    {
        static T *instance = nullptr;
        if (!instance) {
            instance = new T;
            ProcessTeardown::add([] { delete std::exchange(instance, nullptr); });
        }
        return *instance;
    }

private:
    QTemporaryDir dataRoot_;
};

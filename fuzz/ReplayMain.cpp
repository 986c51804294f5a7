// Replays fuzz inputs through a target without libFuzzer: every file named on the command line,
// or found in a folder named there, is handed to LLVMFuzzerTestOneInput once. This is how the
// normal test build (g++) keeps the committed corpus green. A target that finds no input fails,
// so an emptied corpus cannot pass unnoticed.

#include "FuzzSupport.h"

#include "platform/ProcessTeardown.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QStringList inputs;
    for (int i = 1; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        if (QFileInfo(path).isDir()) {
            QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                inputs.append(it.next());
        } else {
            inputs.append(path);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    for (const QString &path : std::as_const(inputs)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray data = file.readAll();
        std::fprintf(stderr, "replay: %s (%lld bytes)\n", qPrintable(path), static_cast<long long>(data.size()));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    }
    // The application object is never destroyed here: the singletons the last input made go now.
    ProcessTeardown::run();
    std::fprintf(stderr, "replay: %lld inputs, all passed\n", static_cast<long long>(inputs.size()));
    return 0;
}

// The kill test's child: rewrites the settings, the cloud store and the saved remotes without
// end, one round after another, each with content that grows with the round, and says on stdout
// when a round of each file is complete ("settings <round>", "cloud <round>", "remotes <round>").
// Its writes go out in small pieces with a pause between them, so that most of its time is spent
// inside a write and most kills land there. The data root comes from REELCAST_DATA_DIR; the
// first argument is the round to start with.
#include "helperlink/SavedRemotes.h"
#include "platform/AtomicFileWriter.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
// What every file holds at a round: the round, and text that names it and grows with it.
QString payload(qint64 round)
{
    return QStringLiteral("round %1 ").arg(round).repeated(int(50 + round % 400));
}

ssize_t writeSlowly(int fd, const void *buffer, size_t size)
{
    const ssize_t written = ::write(fd, buffer, std::min<size_t>(size, 256));
    ::usleep(200);
    return written;
}

void done(const char *file, qint64 round)
{
    std::printf("%s %lld\n", file, static_cast<long long>(round));
    std::fflush(stdout);
}

[[noreturn]] void fail(const char *file)
{
    std::fprintf(stderr, "%s could not be written\n", file);
    std::exit(2);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AtomicFileWriter::setWriteFunctionForTesting(&writeSlowly);
    qint64 round = app.arguments().value(1).toLongLong();
    SettingsStore settings(Paths::preferencesDir() + QStringLiteral("/settings.json"));
    SavedRemotes remotes;
    for (;; ++round) {
        const QVariantMap value{{QStringLiteral("round"), round}, {QStringLiteral("payload"), payload(round)}};

        settings.setObject(value, QStringLiteral("value"));
        if (!settings.synchronize())
            fail("settings");
        done("settings", round);

        {
            // Made anew each round: its local copy is written when it goes.
            CloudKeyValueStore cloud(Paths::cloudDir(), Paths::preferencesDir() + QStringLiteral("/cloud.json"));
            if (!cloud.setObject(value, QStringLiteral("value")) || !cloud.synchronize())
                fail("cloud");
        }
        done("cloud", round);

        QList<SavedRemote> list;
        for (qint64 i = 1; i <= round % 300 + 1; ++i)
            list.append(SavedRemote{QStringLiteral("http://127.0.0.1:%1").arg(i), payload(round).left(int(20 + i)),
                         QStringLiteral("saved-%1-%2").arg(round).arg(i)});
        remotes.setRemotes(list);
        if (!remotes.save())
            fail("remotes");
        done("remotes", round);
    }
}

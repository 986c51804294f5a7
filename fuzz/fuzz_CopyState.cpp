// A segment copy's files of its own: its "cachedSize" (the input's first line) and its state
// file ("downloader2", the keyed archive of PlistCodec; the rest of the input) → the copy the
// library's scan revives from them, and the same state written back.

#include "FuzzSupport.h"

#include "library/downloads/DownloadMovie2.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QString folder = FuzzSupport::freshFolder(QStringLiteral("Documents/Copy"));
    const QString path = folder + u'/' + DownloadMovie2::SettingsFileName;
    const QByteArray input = FuzzSupport::bytes(data, size);
    const qsizetype newline = input.indexOf('\n');
    FuzzSupport::writeFile(folder + QStringLiteral("/cachedSize"), newline < 0 ? QByteArray() : input.left(newline));
    FuzzSupport::writeFile(path, newline < 0 ? input : input.mid(newline + 1));

    const auto copy = DownloadMovie2::downloaderFromFile(path);
    if (!copy)
        return 0;
    const double duration = copy->cachedDuration();
    FUZZ_CHECK(std::isfinite(duration) && duration >= 0, QString::number(duration));
    (void)copy->remoteId();
    (void)copy->baseAddress();
    (void)copy->status();
    (void)copy->details();
    (void)copy->copyDuration();
    (void)copy->size();
    (void)copy->segmentSeconds();

    // What it writes reads back the same.
    FUZZ_CHECK(copy->saveFile(), path);
    const auto again = DownloadMovie2::downloaderFromFile(path);
    FUZZ_CHECK(again != nullptr, QStringLiteral("a written state does not read back"));
    FUZZ_CHECK(again->baseAddress() == copy->baseAddress() && again->remoteId() == copy->remoteId(), path);
    // The file holds the duration as a 32-bit float; one beyond its range comes back unknown (0).
    const double written = duration <= double(std::numeric_limits<float>::max()) ? double(float(duration)) : 0;
    FUZZ_CHECK(again->cachedDuration() == written, QString::number(again->cachedDuration()));
    FuzzSupport::settle();
    return 0;
}

// A one-at-a-time copy's state file ("downloader", the keyed archive of PlistCodec) → the copy
// the library's scan revives from it, and the same state written back; the same bytes as a
// playlist the copy fetched → the last part it names.

#include "FuzzSupport.h"

#include "foundation/NSDataQS.h"
#include "library/downloads/DownloadMovie.h"
#include "library/downloads/DownloadMovie2.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const QString text = NSDataQS::string(input);
    if (!text.isNull()) {
        const int last = DownloadMovie::lastPartInPlaylist(text);
        FUZZ_CHECK(last >= 0 && last <= 999999, QString::number(last));
    }

    const QString folder = FuzzSupport::freshFolder(QStringLiteral("Documents/OldCopy"));
    const QString path = folder + u'/' + DownloadMovie::SettingsFileName;
    FuzzSupport::writeFile(path, input);
    const auto copy = DownloadMovie::downloaderFromFile(path);
    if (!copy)
        return 0;
    FUZZ_CHECK(copy->maxPart() >= 0 && copy->maxPart() <= 999999, QString::number(copy->maxPart()));
    FUZZ_CHECK(copy->nextPart() >= 0 && copy->nextPart() <= 999999, QString::number(copy->nextPart()));
    FUZZ_CHECK(copy->errorCount() >= 0 && copy->errorCount() <= DownloadMovie::ErrorsToGiveUp,
               QString::number(copy->errorCount()));
    const double duration = copy->cachedDuration();
    FUZZ_CHECK(std::isfinite(duration) && duration >= 0, QString::number(duration));
    FUZZ_CHECK(DownloadMovie2::isPlainFileName(DownloadMovie::segmentName(copy->nextPart())),
               DownloadMovie::segmentName(copy->nextPart()));
    (void)copy->details();
    (void)copy->progressMessage();
    const float fraction = copy->progress();
    FUZZ_CHECK(fraction == -1.0f || (fraction >= 0.0f && fraction <= 1.0f), QString::number(double(fraction)));
    (void)copy->description();

    // What it writes reads back the same.
    FUZZ_CHECK(copy->saveFile(), path);
    const auto again = DownloadMovie::downloaderFromFile(path);
    FUZZ_CHECK(again != nullptr, QStringLiteral("a written state does not read back"));
    FUZZ_CHECK(again->baseAddress() == copy->baseAddress() && again->remoteId() == copy->remoteId() &&
                   again->maxPart() == copy->maxPart() && again->nextPart() == copy->nextPart() &&
                   again->errorCount() == copy->errorCount() && again->indexComplete() == copy->indexComplete(),
               path);
    FuzzSupport::settle();
    return 0;
}

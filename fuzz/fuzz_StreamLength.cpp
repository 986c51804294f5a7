// A growing stream's playlist as the helper serves it → the stream length the player shows (the
// sum of the "#EXTINF:" durations) and whether the stream is complete.

#include "FuzzSupport.h"

#include "player/vlc/VLCStreamLengthCalculator.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    // As the poller decodes a fetched body.
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const VLCStreamLengthCalculator::Playlist playlist = VLCStreamLengthCalculator::parsePlaylist(text);
    FUZZ_CHECK(std::isfinite(playlist.length) && playlist.length >= 0, QString::number(playlist.length));
    FUZZ_CHECK(!playlist.complete || text.contains(QLatin1String("#EXT-X-ENDLIST")), text);
    (void)VLCStreamLengthCalculator::repollDelaySeconds(playlist.length);
    return 0;
}

// A playlist as a player's stream check fetches it (its body read as UTF-8) → its parts with their
// lengths and addresses, whether it is complete, a master playlist's first stream, and the part
// that plays at a given time.

#include "FuzzSupport.h"

#include "player/MediaPlaylist.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const MediaPlaylist playlist = MediaPlaylist::read(text);
    const double length = playlist.length();
    FUZZ_CHECK(std::isfinite(length) && length >= 0, QString::number(length));
    FUZZ_CHECK(!playlist.complete || text.contains(QLatin1String("#EXT-X-ENDLIST")), text);
    FUZZ_CHECK(playlist.parts.size() <= text.count(u'\n') + 1, text);
    for (const MediaPlaylist::Part &part : playlist.parts) {
        FUZZ_CHECK(part.seconds >= 0 && part.seconds <= 86400, QString::number(part.seconds));
        FUZZ_CHECK(!part.uri.startsWith(u'#'), part.uri);
    }
    // Every time falls in a part, or past the last one.
    for (const double seconds : {-1.0, 0.0, length / 2, length, length + 1}) {
        const qsizetype index = playlist.partAt(seconds);
        FUZZ_CHECK(index >= 0 && index <= playlist.parts.size(), QString::number(index));
    }
    FUZZ_CHECK(playlist.partAt(length) == playlist.parts.size(), QString::number(length));
    return 0;
}

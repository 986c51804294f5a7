// The house pre-roll clip setting (a path or an address typed by a person or a build) → the
// address GStreamer is asked to play, or none.

#include "FuzzSupport.h"

#include "ads/HousePrerollPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QString setting = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const QUrl url = HousePrerollPlayer::clipUrl(setting);
    if (!url.isValid())
        return 0;
    const QString scheme = url.scheme();
    const QString detail = setting + QStringLiteral(" → ") + url.toString();
    FUZZ_CHECK(scheme == u"file" || scheme == u"http" || scheme == u"https", detail);
    FUZZ_CHECK(scheme != u"file" || !url.toLocalFile().isEmpty(), detail);
    FUZZ_CHECK(scheme == u"file" || !url.host().isEmpty(), detail);
    // What GStreamer is handed reads back as the same address.
    FUZZ_CHECK(QUrl::fromEncoded(url.toEncoded()) == url, detail);
    return 0;
}

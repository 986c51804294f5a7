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
    // What GStreamer is handed (the encoded form) reads back as the same address: the same
    // bytes, so the same scheme, host and port. The two QUrl objects themselves may differ: a "#"
    // typed inside the fragment is kept as typed by the first parse and as "%23" by the second,
    // and both encode to "%23".
    const QByteArray handed = url.toEncoded();
    const QUrl reread = QUrl::fromEncoded(handed);
    FUZZ_CHECK(reread.toEncoded() == handed, detail + QStringLiteral(" → ") + QString::fromLatin1(handed));
    FUZZ_CHECK(reread.scheme() == scheme && reread.host() == url.host() && reread.port() == url.port(), detail);
    return 0;
}

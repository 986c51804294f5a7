// A playlist file as the on-device server reads it (UTF-8 text) → the rewrites that make a copy
// still being written safe to play: fixNegatives, forceInteger, forceEnd, and isFinal.

#include "FuzzSupport.h"

#include "foundation/NSDataQS.h"
#include "library/server/HTTPDataHeaderResponse.h"
#include "library/server/Playlist.h"

namespace {

// End tags on lines of their own. (isFinal() also finds the text inside a segment's title, which
// the rewrites may drop with the title.)
qsizetype endTagLines(const Playlist &playlist)
{
    qsizetype count = 0;
    for (const QString &line : playlist.stringRep().split(u'\n'))
        count += line.startsWith(QLatin1String("#EXT-X-ENDLIST"), Qt::CaseInsensitive) ? 1 : 0;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QString text = NSDataQS::string(FuzzSupport::bytes(data, size));
    if (text.isNull())
        return 0;
    const qsizetype lines = text.count(u'\n');

    Playlist original(text);
    const bool wasFinal = original.isFinal();
    const qsizetype tags = endTagLines(original);

    Playlist fixed(text);
    fixed.fixNegatives();
    FUZZ_CHECK(endTagLines(fixed) == tags, fixed.stringRep());
    FUZZ_CHECK(fixed.stringRep().count(u'\n') == lines, fixed.stringRep());
    Playlist fixedTwice = fixed;
    fixedTwice.fixNegatives();
    FUZZ_CHECK(fixedTwice == fixed, fixed.stringRep());

    Playlist whole(text);
    whole.forceInteger();
    FUZZ_CHECK(endTagLines(whole) == tags, whole.stringRep());
    FUZZ_CHECK(whole.stringRep().count(u'\n') == lines, whole.stringRep());

    Playlist ended(text);
    ended.forceEnd();
    FUZZ_CHECK(ended.isFinal(), ended.stringRep());
    FUZZ_CHECK(!wasFinal || ended == original, ended.stringRep());
    Playlist endedTwice = ended;
    endedTwice.forceEnd();
    FUZZ_CHECK(endedTwice == ended, ended.stringRep());

    // What the server answers for a playlist.
    Playlist served(text);
    served.fixNegatives();
    served.forceEnd();
    FUZZ_CHECK(served.httpResponse() != nullptr, text);
    return 0;
}

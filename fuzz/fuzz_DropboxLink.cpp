// A link the user pastes into the Dropbox chooser (UTF-8 text) → the file's name and direct link.

#include "FuzzSupport.h"

#include "foundation/NSDataQS.h"
#include "library/downloads/DBDownloadManager.h"
#include "library/downloads/DropboxLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QString text = NSDataQS::string(FuzzSupport::bytes(data, size));
    if (text.isNull())
        return 0;
    const auto result = DropboxLink::chooserResultFromLink(text);
    if (!result)
        return 0;
    FUZZ_CHECK(!result->name.isEmpty(), text);
    const QString scheme = result->link.scheme();
    FUZZ_CHECK(scheme == QLatin1String("http") || scheme == QLatin1String("https"), text);
    FUZZ_CHECK(!result->link.host().isEmpty(), text);
    // Whatever the name, the file it becomes is one plain name in the movie folder.
    const QString file = DBDownloadManager::safeFileName(result->name);
    FUZZ_CHECK(!file.isEmpty() && !file.contains(u'/') && !file.startsWith(u'.'), file);
    return 0;
}

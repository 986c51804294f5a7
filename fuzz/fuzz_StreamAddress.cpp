// An internet stream address the user types (UTF-8 text) → a playable network address, shown and
// logged without its password.

#include "FuzzSupport.h"

#include "foundation/NSDataQS.h"
#include "library/controller/MovieController.h"
#include "screens/NetworkLinkController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QString text = NSDataQS::string(FuzzSupport::bytes(data, size));
    if (text.isNull())
        return 0;
    const QUrl url = NetworkLinkController::streamUrlFromText(text);
    if (url.isEmpty())
        return 0;
    FUZZ_CHECK(url.isValid(), text);
    FUZZ_CHECK(MovieController::streamSchemes().contains(url.scheme().toLower()), text);
    FUZZ_CHECK(!url.host().isEmpty() && !url.isLocalFile(), text);
    // The shown address, read again, is the same address without a password. Its text may still
    // hold the password's characters where the person typed them into the path or the query
    // ("http://u:pw@host//u:pw@x"): those are the address's own, not its user information.
    const QString shown = NetworkLinkController::displayString(url);
    const QUrl reread(shown);
    FUZZ_CHECK(reread.password().isEmpty(), shown);
    FUZZ_CHECK(reread.userName() == url.userName() && reread.host() == url.host() && reread.port() == url.port(),
               shown);
    return 0;
}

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
    const QString shown = NetworkLinkController::displayString(url);
    if (!url.password().isEmpty())
        FUZZ_CHECK(!shown.contains(QLatin1Char(':') + url.password(QUrl::FullyEncoded) + QLatin1Char('@')), shown);
    return 0;
}

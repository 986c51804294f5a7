// A second launch's message to the running instance → the arguments it carries. The oracle:
// what decodes re-encodes to a message that decodes to the same arguments.

#include "FuzzSupport.h"

#include "platform/SingleInstance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const std::optional<QStringList> arguments = SingleInstance::decodeMessage(FuzzSupport::bytes(data, size));
    if (arguments) {
        const std::optional<QStringList> again = SingleInstance::decodeMessage(SingleInstance::encodeMessage(*arguments));
        FUZZ_CHECK(again && *again == *arguments, arguments->join(QLatin1Char(',')));
    }
    return 0;
}

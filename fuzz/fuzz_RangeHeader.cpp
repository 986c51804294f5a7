// A "Range" header of a request to the on-device server → the byte range served of a file.

#include "FuzzSupport.h"

#include "library/server/HTTPResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QByteArray header = FuzzSupport::bytes(data, size);
    for (const qint64 length : {qint64(0), qint64(1), qint64(1000), qint64(1) << 40}) {
        const auto range = HTTPResponse::requestedRange(header, length);
        if (!range || range->first > range->last)
            continue;
        const QString detail = QStringLiteral("%1 of %2 → %3-%4")
                                   .arg(QString::fromLatin1(header.toPercentEncoding()))
                                   .arg(length)
                                   .arg(range->first)
                                   .arg(range->last);
        FUZZ_CHECK(range->first >= 0 && range->last < length, detail);
    }
    return 0;
}

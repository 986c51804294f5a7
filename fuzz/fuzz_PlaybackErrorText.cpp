// The text of a playback error (GStreamer's message and debugging detail, which quote a server's
// reason phrase and the addresses it was asked for) → the HTTP status read from it and what the
// player tells the person.

#include "FuzzSupport.h"

#include "player/gstreamer/GstFailureCause.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const int status = GstFailureCause::soupStatus(text);
    FUZZ_CHECK(status >= 0 && status <= 999, QString::number(status));
    FUZZ_CHECK(status == 0 || text.contains(QStringLiteral("(%1), URL: ").arg(status))
                   || text.contains(QStringLiteral("(0%1), URL: ").arg(status))
                   || text.contains(QStringLiteral("(00%1), URL: ").arg(status)),
               text);
    using Cause = GstFailureCause::Cause;
    for (const char *domain : {"gst-resource-error-quark", "gst-stream-error-quark", "gst-core-error-quark",
                               "gst-library-error-quark", ""}) {
        for (int code = 0; code < 20; ++code) {
            const GstFailureCause::Reading reading = GstFailureCause::read(QString::fromLatin1(domain), code, status);
            // A status is told only as an answer of the server's.
            FUZZ_CHECK(reading.httpStatus == 0 || (reading.httpStatus >= 100 && reading.httpStatus <= 599),
                       QString::number(reading.httpStatus));
            FUZZ_CHECK(reading.cause != Cause::CannotConnect || reading.httpStatus == 0, text);
            for (const bool answered : {false, true}) {
                const GstFailureCause::Reading after = GstFailureCause::afterAsking(reading, answered, status);
                FUZZ_CHECK(after.certain, text);
                FUZZ_CHECK(answered || after.cause == Cause::CannotConnect, text);
            }
        }
    }
    return 0;
}

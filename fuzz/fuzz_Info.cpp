// The helper's movie information reply ("secure?command=info") → the remote's information for the
// movie, its track lists sorted. The input is one reply body.

#include "FuzzSupport.h"

#include "helperlink/Params.h"
#include "helperlink/Remote.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    QVariant reply;
    if (!FuzzSupport::helperReply(FuzzSupport::bytes(data, size), &reply))
        return 0;
    // A remote of its own: the information of every input would pile up in a shared one.
    Remote remote;
    remote.handleMovieInfo(reply);
    const QVariantMap sent = reply.toMap();
    const QVariant file = sent.value(QStringLiteral("file"));
    const QVariant sentInfo = sent.value(QStringLiteral("info"));
    if (file.isValid() && sentInfo.isValid()) {
        const QVariantMap info = remote.infoForMoviePath(file.toString());
        FUZZ_CHECK(info.size() == sentInfo.toMap().size(), file.toString());
        // Sorting keeps every track.
        for (auto it = info.cbegin(); it != info.cend(); ++it)
            FUZZ_CHECK(it.value().toList().size() == sentInfo.toMap().value(it.key()).toList().size(), it.key());
        // The information also travels in a movie's parameters.
        auto params = std::make_shared<Params>();
        params->setMovieInfo(info);
        (void)params->movieDuration();
        (void)params->qsJsonData();
    }
    FuzzSupport::settle();
    return 0;
}

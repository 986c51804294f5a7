// The helper's WWW-Authenticate challenges → the Authorization header a helper request answers
// with. Each input line is one challenge. The oracle: whatever the challenge asks, the answer
// never carries the password digest in the clear (unless the challenge itself held that text).

#include "FuzzSupport.h"

#include "helperlink/HelperRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QList<QByteArray> challenges = FuzzSupport::bytes(data, size).split('\n');
    // The lower-case hex MD5 of "reelcast", as requests hold their password.
    const QString digest = QStringLiteral("14034efd0a93521d048fe43186dc73b6");
    const QByteArray answer = HelperRequest::authorizationFor(challenges, digest, "/secure?command=movies");
    const QByteArray clear = digest.toLatin1();
    FUZZ_CHECK(!answer.contains(clear) || FuzzSupport::bytes(data, size).contains(clear), QString::fromLatin1(answer));
    return 0;
}

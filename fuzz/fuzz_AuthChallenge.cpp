// The helper's WWW-Authenticate challenges → the Authorization header a helper request answers
// with, and the Digest realm a fetcher files a login under. Each input line is one challenge. The
// oracle: whatever the challenge asks, the answer never carries the password digest in the clear
// (unless the challenge itself held that text), and a realm is found only where a Digest challenge
// can be answered at all.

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
    // A fetcher's user name goes into the answer quoted: it never ends the field early.
    const QByteArray named =
        HelperRequest::authorizationFor(challenges, digest, "/film", 1, QStringLiteral("a\"b\\"));
    FUZZ_CHECK(named.isEmpty() || named.startsWith("Basic ") || named.contains("username=\"a\\\"b\\\\\""),
               QString::fromLatin1(named));
    const std::optional<QByteArray> realm = HelperRequest::digestRealm(challenges);
    FUZZ_CHECK(!realm || !HelperRequest::authorizationFor(challenges, digest, "/film").isEmpty()
                   || FuzzSupport::bytes(data, size).toLower().contains("algorithm"),
               QStringLiteral("a Digest realm without an answer"));
    return 0;
}

/*
 * Picks the response for each request of the on-device server. Paths under LocalFilePrefix are
 * percent-decoded once, checked, and resolved through canonical paths to a regular file inside the
 * document root. Playlists are read, rewritten in memory and returned as text; other files are
 * returned as they are. Every "/localFile/" request first calls the delay-sleep handler installed
 * process-wide, the only state that requests share.
 */
#include "library/server/ReelcastHttpConnection.h"

#include "foundation/NSDataQS.h"
#include "foundation/NSStringQS.h"
#include "library/server/HTTPDataHeaderResponse.h"
#include "library/server/HTTPFileHeaderResponse.h"
#include "library/server/Playlist.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <memory>
#include <optional>

QS_DEFINE_LOGGING(ReelcastHttpConnection, 7)

namespace {

using DelaySleepHandler = std::function<void(double)>;

// Read by every "/localFile/" request on the server's threads and replaced whole when installed:
// each request takes its own reference to the handler of the moment, no request waits on a lock.
std::atomic<std::shared_ptr<const DelaySleepHandler>> &delaySleepHandler()
{
    // A function-local static, empty until a handler is installed, so load() answers null and the
    // call is skipped.
    static std::atomic<std::shared_ptr<const DelaySleepHandler>> handler;
    return handler;
}

// Accepts either case: 'B' and 'b' both give 11; any non-hex character gives -1.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One round of percent-decoding; nothing when an escape is malformed.
std::optional<QByteArray> percentDecoded(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must exist: for "a%4" (size 3) at i = 1, i + 2 = 3 is not below 3, so
        // decoding fails.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, a '/', so encoded separators count as path separators in
        // the checks that follow.
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

} // namespace

void ReelcastHttpConnection::setDelaySleepHandler(std::function<void(double)> handler)
{
    // An empty function is stored as null, so requests skip it instead of calling an empty
    // std::function.
    delaySleepHandler().store(handler ? std::make_shared<const DelaySleepHandler>(std::move(handler)) : nullptr);
}

QString ReelcastHttpConnection::filePathForURI(const QString &uri) const
{
    const QString path = NSStringQS::pathByRemovingParameters(uri);
    if (!path.startsWith(LocalFilePrefix))
        return QString();
    const auto decoded = percentDecoded(path.mid(LocalFilePrefix.size()).toUtf8());
    // Checked after decoding, so "%00" and "%5C" are refused as well.
    if (!decoded || decoded->isEmpty() || decoded->contains('\0') || decoded->contains('\\'))
        return QString();
    const QString relative = NSDataQS::string(*decoded);
    // ".." is matched per component, so "%2E%2E/x" is refused while a name such as "a..b" is
    // allowed.
    if (relative.isNull() || relative.split(u'/').contains(QStringLiteral("..")))
        return QString();
    const QString root = QFileInfo(documentRoot_).canonicalFilePath();
    if (root.isEmpty())
        return QString();
    const QString filePath = QFileInfo(root + u'/' + relative).canonicalFilePath();
    QSLogVerbose("filePath: %@", filePath);
    const QFileInfo info(filePath);
    // Requiring root + '/' keeps a sibling such as "/docs2" out for root "/docs" and refuses the
    // root itself. A missing target gives an empty canonical path.
    if (filePath.isEmpty() || !filePath.startsWith(root + u'/') || !info.isFile()) {
        QSLogVerbose("file does not exist");
        return QString();
    }
    QSLogVerbose("file exists");
    return filePath;
}

std::unique_ptr<HTTPResponse> ReelcastHttpConnection::myHttpResponseForMethod(const QString &method,
                                                                              const QString &uri) const
{
    QSLogVerbose("http request: %@", uri);
    if (method != QLatin1String("GET") && method != QLatin1String("HEAD"))
        return nullptr;
    if (uri.startsWith(QLatin1String("/test")))
        return HTTPDataHeaderResponse::responseFromString(QStringLiteral("test"));
    // Only logged: the request falls through to the file lookup, which refuses it for lacking the
    // prefix.
    if (uri.startsWith(QLatin1String("/remote")))
        QSLogError("unexpected request for /remote. : %@", uri);
    if (uri.startsWith(LocalFilePrefix)) {
        if (const auto delaySleep = delaySleepHandler().load())
            (*delaySleep)(60.0);
        // The query is stripped first, so "a.m3u8?t=1" still counts as a playlist; the suffix
        // match is case-sensitive.
        if (NSStringQS::pathByRemovingParameters(uri).endsWith(QLatin1String("m3u8"))) {
            QSLogVerbose("return processed playlist");
            const QString path = filePathForURI(uri);
            auto playlist = path.isEmpty() ? nullptr : Playlist::playlistWithPath(path);
            if (!playlist)
                return nullptr;
            // The rewrites act on the in-memory copy on every request; the file on disk stays as
            // it is.
            playlist->fixNegatives();
            playlist->forceEnd();
            return playlist->httpResponse();
        }
    }
    QSLogVerbose("unchanged response for : %@", uri);
    // Any other URI also reaches here, and filePathForURI gives a null string for it, so it is not
    // found.
    const QString path = filePathForURI(uri);
    if (path.isEmpty())
        return nullptr;
    return std::make_unique<HTTPFileHeaderResponse>(path);
}

// A request target as the on-device server receives it → the file it maps to below the document
// root, and the response. The oracle: a mapped file is a regular file whose real location lies
// inside the root, whatever links, encodings or dot segments the target holds. Inputs that do not
// start with "/" are taken as the part after "/localFile/".

#include "FuzzSupport.h"

#include "library/server/HTTPResponse.h"
#include "library/server/ReelcastHttpConnection.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct Layout
{
    QString root;      // canonical document root
    QString outside;   // canonical folders that must never be served
    QString sibling;
};

const QByteArray PlaylistText = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n"
                                "#EXTINF:10.000000,\nsegment0.ts\n#EXTINF:-1.000000,\nsegment1.ts\n";

const Layout &layout()
{
    static const Layout made = [] {
        const QString base = FuzzSupport::freshFolder(QStringLiteral("server"));
        const QString root = base + QStringLiteral("/Documents");
        FuzzSupport::writeFile(root + QStringLiteral("/movie.mp4"), "not really a movie");
        FuzzSupport::writeFile(root + QStringLiteral("/with space & \xc3\xbc.mp4"), "x");
        FuzzSupport::writeFile(root + QStringLiteral("/Big Buck/index.m3u8"), PlaylistText);
        FuzzSupport::writeFile(root + QStringLiteral("/Big Buck/segment0.ts"), "ts");
        FuzzSupport::writeFile(base + QStringLiteral("/outside/secret.txt"), "secret");
        FuzzSupport::writeFile(base + QStringLiteral("/Documents-evil/secret.txt"), "secret");
        FuzzSupport::makeLink(base + QStringLiteral("/outside"), root + QStringLiteral("/out"));
        FuzzSupport::makeLink(base + QStringLiteral("/outside/secret.txt"), root + QStringLiteral("/secret.txt"));
        FuzzSupport::makeLink(QStringLiteral("../Documents-evil"), root + QStringLiteral("/Big Buck/evil"));
        FuzzSupport::makeLink(QStringLiteral("movie.mp4"), root + QStringLiteral("/inside.mp4"));
        FuzzSupport::makeLink(QStringLiteral("."), root + QStringLiteral("/loop"));
        FuzzSupport::makeLink(QStringLiteral("/"), root + QStringLiteral("/top"));
        return Layout{QFileInfo(root).canonicalFilePath(), QFileInfo(base + QStringLiteral("/outside")).canonicalFilePath(),
                      QFileInfo(base + QStringLiteral("/Documents-evil")).canonicalFilePath()};
    }();
    return made;
}

void checkMapped(const QString &uri, const QString &mapped)
{
    if (mapped.isNull())
        return;
    const QFileInfo info(mapped);
    const QString detail = uri + QStringLiteral(" → ") + mapped;
    FUZZ_CHECK(info.isFile(), detail);
    FUZZ_CHECK(info.canonicalFilePath() == mapped, detail);
    FUZZ_CHECK(mapped.startsWith(layout().root + u'/'), detail);
    FUZZ_CHECK(!mapped.startsWith(layout().outside + u'/') && !mapped.startsWith(layout().sibling + u'/'), detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QByteArray input = FuzzSupport::bytes(data, size);
    // As the server hands a target over.
    const QString uri = input.startsWith('/') ? QString::fromUtf8(input)
                                              : ReelcastHttpConnection::LocalFilePrefix + QString::fromUtf8(input);
    const ReelcastHttpConnection connection(layout().root);
    const QString mapped = connection.filePathForURI(uri);
    checkMapped(uri, mapped);
    for (const QString &method : {QStringLiteral("GET"), QStringLiteral("HEAD")}) {
        const auto response = connection.myHttpResponseForMethod(method, uri);
        if (response && uri.startsWith(ReelcastHttpConnection::LocalFilePrefix))
            FUZZ_CHECK(!mapped.isNull(), QStringLiteral("%1 %2 answered without a mapped file").arg(method, uri));
    }
    return 0;
}

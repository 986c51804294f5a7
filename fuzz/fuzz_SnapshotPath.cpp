// A canned-reply path (the input's first line) and a canned reply (the rest, shipped as
// "canned.json") → the JSON a screenshot build reads from the resource folder. The oracle: an
// answer only ever comes from a regular file whose real location lies inside "dummyNetContent",
// whatever links or dot segments the path holds, and the reply reads as the kit's JSON reader reads it.

#include "FuzzSupport.h"

#include "foundation/QSJson.h"
#include "foundation/QSSnapshotHelper.h"
#include "platform/PlistEqual.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Resource root, with the canned-reply folder (canonical) inside it.
struct Layout
{
    QString root;
    QString folder;
};

const Layout &layout()
{
    static const Layout made = [] {
        const QString root = FuzzSupport::freshFolder(QStringLiteral("resources"));
        const QString folder = root + u'/' + QSSnapshotHelper::FolderName;
        FuzzSupport::writeFile(folder + QStringLiteral("/movies.json"), R"({"name":"Film"})");
        FuzzSupport::writeFile(folder + QStringLiteral("/sub/list.json"), "[1,2]");
        FuzzSupport::writeFile(root + QStringLiteral("/outside/secret.json"), R"({"secret":true})");
        FuzzSupport::writeFile(root + QStringLiteral("/dummyNetContent-evil/secret.json"), R"({"secret":true})");
        FuzzSupport::makeLink(root + QStringLiteral("/outside"), folder + QStringLiteral("/out"));
        FuzzSupport::makeLink(root + QStringLiteral("/outside/secret.json"), folder + QStringLiteral("/secret.json"));
        FuzzSupport::makeLink(QStringLiteral("../../dummyNetContent-evil"), folder + QStringLiteral("/sub/evil"));
        FuzzSupport::makeLink(QStringLiteral("movies.json"), folder + QStringLiteral("/alias.json"));
        FuzzSupport::makeLink(QStringLiteral("."), folder + QStringLiteral("/loop"));
        FuzzSupport::makeLink(QStringLiteral("/"), folder + QStringLiteral("/top"));
        return Layout{QFileInfo(root).canonicalFilePath(), QFileInfo(folder).canonicalFilePath()};
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const qsizetype newline = input.indexOf('\n');
    const QString path = QString::fromUtf8(newline < 0 ? input : input.left(newline));
    const QByteArray reply = newline < 0 ? QByteArray() : input.mid(newline + 1);
    Paths::setResourceRootForTesting(layout().root);
    FuzzSupport::writeFile(layout().folder + QStringLiteral("/canned.json"), reply);

    const QVariant answer = QSSnapshotHelper::jsonForPath(path);
    if (answer.isValid()) {
        const QString real = QFileInfo(QDir(layout().folder).filePath(path)).canonicalFilePath();
        FUZZ_CHECK(!QDir::isAbsolutePath(path), path);
        FUZZ_CHECK(QFileInfo(real).isFile(), path + QStringLiteral(" → ") + real);
        FUZZ_CHECK(real.startsWith(layout().folder + u'/'), path + QStringLiteral(" → ") + real);
    }
    FUZZ_CHECK(plistEqual(QSSnapshotHelper::jsonForPath(QStringLiteral("canned.json")), QSJson::qsJsonObject(reply)),
               QString::fromUtf8(reply.left(200)));
    Paths::setResourceRootForTesting({});
    return 0;
}

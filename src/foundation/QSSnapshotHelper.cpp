/*
 * Reads a canned JSON reply from the snapshot folder under the resource root, but only after the
 * resolved path proves to lie inside that folder.
 */
#include "foundation/QSSnapshotHelper.h"

#include "foundation/QSJson.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QVariant QSSnapshotHelper::jsonForPath(const QString &relativePath)
{
    const QString root = Paths::resourceRoot();
    // Empty, absolute and NUL-holding paths are refused before any file access.
    if (root.isEmpty() || relativePath.isEmpty() || QDir::isAbsolutePath(relativePath) || relativePath.contains(QChar(0)))
        return {};
    const QString folder = QFileInfo(QDir(root).filePath(FolderName)).canonicalFilePath();
    // Links resolved, so that neither ".." nor a link inside the folder reads a file outside it.
    const QString file = QFileInfo(QDir(folder).filePath(relativePath)).canonicalFilePath();
    // A missing file resolves to an empty path. The trailing slash keeps a sibling such as
    // "dummyNetContentX" from passing the prefix test.
    if (folder.isEmpty() || !file.startsWith(folder + QLatin1Char('/')) || !QFileInfo(file).isFile())
        return {};
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return {};
    return QSJson::qsJsonObject(input.readAll());
}

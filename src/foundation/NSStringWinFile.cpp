#include "foundation/NSStringWinFile.h"

#include <QRegularExpression>

namespace NSStringWinFile {

namespace {
// The platform's parent of a path: repeated slashes collapsed, a trailing slash ignored,
// "" for a bare name, "/" for a child of the root.
QString parentPath(const QString &path)
{
    static const QRegularExpression repeatedSlashes(QStringLiteral("/{2,}"));
    QString p = path;
    p.replace(repeatedSlashes, QStringLiteral("/"));
    if (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p == QLatin1String("/"))
        return p;
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : p.left(slash);
}
} // namespace

QString winStringByDeletingLastPathComponent(const QString &path)
{
    QString parent = parentPath(path);
    if (parent.isEmpty())
        parent = QStringLiteral("/");
    if (path.startsWith(QLatin1String("//")) && parent != QLatin1String("/"))
        parent.prepend(QLatin1Char('/'));
    return parent;
}

} // namespace NSStringWinFile

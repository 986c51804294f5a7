/*
 * Builds every folder path by appending fixed names to one data root. That root comes from the
 * environment on each call, and the cloud folder has its own variable that overrides it. The
 * resource root works differently: a test override kept in a function-local static comes first,
 * then a search of candidate folders for the one holding "Reelcast_Site".
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &resourceRootOverride()
{
    // Built on first use; empty means no override is set.
    static QString root;
    return root;
}
} // namespace

QString Paths::dataRoot()
{
    const QString fromEnv = qEnvironmentVariable("REELCAST_DATA_DIR");
    // An empty variable counts as unset, so the XDG location is used.
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(fromEnv);
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/Reelcast"));
}

QString Paths::documentsDir()
{
    return dataRoot() + QStringLiteral("/Documents");
}

QString Paths::cachesDir()
{
    return dataRoot() + QStringLiteral("/Library/Caches");
}

QString Paths::logsDir()
{
    return cachesDir() + QStringLiteral("/Logs");
}

QString Paths::appSupportDir()
{
    return dataRoot() + QStringLiteral("/Library/Application Support");
}

QString Paths::preferencesDir()
{
    return dataRoot() + QStringLiteral("/Preferences");
}

QString Paths::groupDir(const QString &groupId)
{
    return dataRoot() + QStringLiteral("/Group/") + groupId;
}

QString Paths::cloudDir()
{
    const QString fromEnv = qEnvironmentVariable("REELCAST_CLOUD_DIR");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(fromEnv);
    return dataRoot() + QStringLiteral("/Cloud");
}

QString Paths::resourceRoot()
{
    if (!resourceRootOverride().isEmpty())
        return resourceRootOverride();
    const QString binary = QCoreApplication::applicationDirPath();
    // Tried in this order: beside the binary, then "../share/reelcast" relative to it, then the
    // install data folder fixed at build time by the macro.
    const QStringList candidates{binary, QDir(binary).filePath(QStringLiteral("../share/reelcast")),
                                 QStringLiteral(REELCAST_INSTALL_DATADIR)};
    for (const QString &candidate : candidates) {
        if (QFileInfo(QDir(candidate).filePath(QStringLiteral("Reelcast_Site"))).isDir())
            return QDir(candidate).canonicalPath();
    }
    return {};
}

void Paths::setResourceRootForTesting(const QString &root)
{
    resourceRootOverride() = root;
}

bool Paths::ensureDir(const QString &path)
{
    // mkpath also succeeds when the folder already exists, so an existing folder answers true.
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

/*
 * File helpers built on QFileInfo, QDir and AtomicFileWriter. Saves go through the atomic writer,
 * so a failed write leaves the old file in place. Copies first make the destination's parent with
 * checkDirectoryExists, then hand off to the recursive copyItem. A dangling symbolic link counts
 * as an occupied name throughout, through the local exists helper.
 */
#include "foundation/NSFileManagerQS.h"

#include "platform/AtomicFileWriter.h"
#include "platform/Logger.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

QS_FIXED_LOGGING(NSFileManagerQS, 7)

namespace NSFileManagerQS {

namespace {
// A dangling symbolic link counts as present. QFileInfo::exists follows the link and reports false
// when its target is gone, yet the link still takes the name.
bool exists(const QFileInfo &info)
{
    return info.exists() || info.isSymLink();
}

// Copies one item, recursing into folders. On failure it fills *error, which must be non-null, and
// returns false; anything already copied stays in place. The destination's parent must already
// exist.
bool copyItem(const QString &source, const QString &destination, QString *error)
{
    const QFileInfo info(source);
    if (!exists(info)) {
        *error = QStringLiteral("No such file: %1").arg(source);
        return false;
    }
    if (exists(QFileInfo(destination))) {
        *error = QStringLiteral("An item already exists at %1").arg(destination);
        return false;
    }
    // A link is recreated pointing at the same target instead of being copied through, so a link
    // to a folder does not pull in the folder's contents.
    if (info.isSymLink()) {
        if (QFile::link(info.symLinkTarget(), destination))
            return true;
        *error = QStringLiteral("Unable to copy the link %1 to %2").arg(source, destination);
        return false;
    }
    if (!info.isDir()) {
        QFile file(source);
        if (file.copy(destination))
            return true;
        *error = file.errorString();
        return false;
    }
    // mkdir makes a single level. That is enough because the parent was made by the caller or by
    // the enclosing recursion.
    if (!QDir().mkdir(destination)) {
        *error = QStringLiteral("Unable to create the folder %1").arg(destination);
        return false;
    }
    // Hidden and system entries are included so the copy is complete. Sorting by name gives a
    // fixed order of copying, and so of where a failure stops it.
    const QStringList entries =
        QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : entries) {
        if (!copyItem(source + QLatin1Char('/') + name, destination + QLatin1Char('/') + name, error))
            return false;
    }
    return true;
}

void logTree(const QString &folder)
{
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : entries) {
        const QString path = folder + QLatin1Char('/') + name;
        QSLogInfo("- %@", path);
        const QFileInfo info(path);
        // Linked folders are listed but not entered, so a link pointing back up the tree cannot
        // recurse forever.
        if (info.isDir() && !info.isSymLink())
            logTree(path);
    }
}
} // namespace

bool saveData(const QByteArray &data, const QString &fullFilename, bool allowEmpty)
{
    if (data.isEmpty() && !allowEmpty) {
        QSLogError("attempted to save an empty file : %@", fullFilename);
        return false;
    }
    const QFileInfo target(fullFilename);
    // Checked before writing so that the temporary file's rename can never put a file where a
    // folder stood.
    if (target.isDir()) {
        QSLogError("refusing to replace a directory with a file : %@", fullFilename);
        return false;
    }
    const AtomicFileWriter::Result written = AtomicFileWriter::write(fullFilename, data);
    if (!written.ok()) {
        QSLogError("unable to save file : %@ - %@", fullFilename, written.errorString);
        return false; // the unfinished temporary file is discarded, the old file stays
    }
    return true;
}

bool replaceDataUnsynced(const QByteArray &data, const QString &fullFilename)
{
    const AtomicFileWriter::Result written =
        AtomicFileWriter::write(fullFilename, data, AtomicFileWriter::NoSync | AtomicFileWriter::FolderMustExist);
    if (!written.ok()) {
        QSLogError("unable to save file : %@ - %@", fullFilename, written.errorString);
        return false; // the temporary file goes, the old file stays
    }
    return true;
}

bool saveString(const QString &string, const QString &fullFilename, bool allowEmpty)
{
    return saveData(string.toUtf8(), fullFilename, allowEmpty);
}

qint64 sizeOfFileAtPath(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

qint64 sizeOfFolder(const QString &path)
{
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // A link's own entry adds nothing; only real files are counted.
        if (!info.isSymLink())
            total += info.size();
    }
    return total;
}

QDateTime modificationDateOfFileAtPath(const QString &path)
{
    const QFileInfo info(path);
    // Converted to UTC so that two dates compare the same way whatever the local zone.
    return info.exists() ? info.lastModified().toUTC() : QDateTime();
}

bool file(const QString &path, const QDateTime &hasChangedSince)
{
    const QDateTime modified = modificationDateOfFileAtPath(path);
    // Either date missing gives false, so an unreadable file is never reported as changed.
    return modified.isValid() && hasChangedSince.isValid() && modified > hasChangedSince;
}

int ageOfFile(const QString &path, const QString &comparedWith)
{
    const QDateTime a = modificationDateOfFileAtPath(path);
    const QDateTime b = modificationDateOfFileAtPath(comparedWith);
    // Example: path modified at 10:00 and comparedWith at 11:00 gives -1; swapping them gives 1.
    if (!a.isValid() || !b.isValid() || a == b)
        return 0;
    return a < b ? -1 : 1;
}

QString directoryForPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return info.isDir() ? path : info.path();
}

QString uniquePathFromBasePath(const QString &path)
{
    if (!exists(QFileInfo(path)))
        return path;
    // Example: "dir/b.txt" becomes "dir/b_1.txt", then "dir/b_2.txt" while that is taken. In
    // "dir/.profile" the dot directly follows the slash, so no extension is split off.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // An extension is the text after the last dot of the last component, not a leading dot.
    const bool hasExtension = dot > slash + 1;
    const QString stem = hasExtension ? path.left(dot) : path;
    const QString extension = hasExtension ? path.mid(dot + 1) : QString();
    // No upper bound: the loop ends at the first name not present, and dangling links count as
    // present.
    for (qint64 n = 1;; ++n) {
        const QString candidate = qsFormat(QStringLiteral("%@_%ld.%@"), stem, n, extension);
        if (!exists(QFileInfo(candidate)))
            return candidate;
    }
}

void logContentsOf(const QString &folder)
{
    logTree(folder);
}

bool checkDirectoryExists(const QString &path)
{
    const QFileInfo info(path);
    // An existing folder, or a link to one, answers at once.
    if (info.isDir())
        return true;
    if (exists(info)) {
        QSLogError("directory exists - but it isn't a directory! - %@", path);
        return false;
    }
    std::error_code ec;
    // create_directories makes every missing level, and the path is passed in the file system's
    // 8-bit encoding.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
    // Re-checked because creation without an error code does not by itself prove that a folder now
    // stands at the path.
    if (ec || !QFileInfo(path).isDir()) {
        QSLogError("Unable to create directory at %@ - error: %@", path,
                   QString::fromLocal8Bit(ec ? ec.message() : std::string("not a directory")));
        return false;
    }
    return true;
}

bool copyItemAtPathCreatingDirectories(const QString &source, const QString &toPath, QString *error)
{
    QString message;
    // The destination's parent folder is made first, so that the single-level mkdir and the file
    // copy in copyItem have somewhere to write.
    if (!checkDirectoryExists(QFileInfo(toPath).absolutePath())) {
        message = QStringLiteral("Unable to create the folder of %1").arg(toPath);
    } else if (copyItem(source, toPath, &message)) {
        return true;
    }
    // Both failures report through the same message, which the caller can decline by passing
    // nullptr.
    if (error)
        *error = message;
    return false;
}

} // namespace NSFileManagerQS

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// File helpers: saves with their folders created, sizes, dates, unique names, copies.
namespace NSFileManagerQS {

// Writes the data atomically (temporary file, then rename), creating the parent folders. Empty
// data is refused unless allowed. A folder at the path is never replaced; a failed write leaves
// any old file as it was.
bool saveData(const QByteArray &data, const QString &fullFilename, bool allowEmpty = false);
// The text as UTF-8, saved as above.
bool saveString(const QString &string, const QString &fullFilename, bool allowEmpty = false);
// As saveData, without waiting for the disk: the file holds the old or the new content whenever
// the process ends (a system crash may lose the change). For state rewritten at every step. The
// folder must exist: it is not made again.
bool replaceDataUnsynced(const QByteArray &data, const QString &fullFilename);

// 0 when it cannot be read.
qint64 sizeOfFileAtPath(const QString &path);
// The sizes of all files below the folder, at any depth (symbolic links not followed).
qint64 sizeOfFolder(const QString &path);
// Invalid when nothing is there.
QDateTime modificationDateOfFileAtPath(const QString &path);
// The file was modified after the date.
bool file(const QString &path, const QDateTime &hasChangedSince);
// -1 when the first file was modified earlier, 1 when later, 0 when at the same time or when
// either date cannot be read.
int ageOfFile(const QString &path, const QString &comparedWith);
// The path when it is a folder, its parent when a file, null when nothing is there.
QString directoryForPath(const QString &path);
// The path when free, else the first free "<path without extension>_<n>.<extension>", n = 1, 2, ...
QString uniquePathFromBasePath(const QString &path);
// Logs every item below the folder, at any depth.
void logContentsOf(const QString &folder);
// True when a folder is there or could be created; false (with an error log) otherwise.
bool checkDirectoryExists(const QString &path);
// Copies a file or a folder (recursively) after making sure the destination's folder exists.
// Fails when something is already at the destination.
bool copyItemAtPathCreatingDirectories(const QString &source, const QString &toPath, QString *error = nullptr);

} // namespace NSFileManagerQS

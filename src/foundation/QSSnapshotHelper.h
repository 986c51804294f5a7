#pragma once

#include <QString>
#include <QVariant>

// Canned replies for screenshot runs: JSON files shipped in the resource folder
// "dummyNetContent". Nothing in the application reads them; a build that makes screenshots does.
class QSSnapshotHelper
{
public:
    static inline const QString FolderName = QStringLiteral("dummyNetContent");

    // The JSON object or array in the file at that path below the folder; nil when the file is
    // absent or unparsable, and for a path that would lead out of the folder (absolute, "..", a
    // link to elsewhere).
    static QVariant jsonForPath(const QString &relativePath);
};

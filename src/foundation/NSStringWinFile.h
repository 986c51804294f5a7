#pragma once

#include <QString>

// Paths of the helper, which may be Windows network paths beginning "//".
namespace NSStringWinFile {

// The parent folder: //server/share/dir → //server/share, //server/share → //server,
// //server → /, /a/b → /a, a bare name → /.
QString winStringByDeletingLastPathComponent(const QString &path);

} // namespace NSStringWinFile

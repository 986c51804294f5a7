#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The kinds of file the helper's folders and the local movie folder hold, told by the lower-case
// extension, and the icon name each kind is shown with.
namespace NSStringFiletype {

const QStringList &videoFileTypes();
const QStringList &musicFileTypes();
const QStringList &photoFileTypes();
const QStringList &playlistFileTypes();
const QStringList &diskFileTypes();
const QStringList &streamFileTypes();

// "music.png", "movie.png", "playlist.png", "diskImage.png", else "unknown.png", tested in that
// order ("rm" is both music and video, so music). Windows separators count as separators.
QString filetypeFromPath(const QString &path);
// The same for the URL's path.
QString filetypeFromPath(const QUrl &url);

} // namespace NSStringFiletype

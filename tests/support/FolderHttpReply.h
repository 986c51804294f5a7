#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What the playback test servers share: reading a GET's path and answering it with a file of
// their folder, one request per connection.
namespace FolderHttpReply {

// The requested name (the path without its leading "/" and its query) once buffer holds the whole
// request head; nothing while more is to come.
std::optional<QString> requestedName(const QByteArray &buffer);

// The value of the request head's User-Agent line, empty when it has none.
QByteArray userAgent(const QByteArray &head);

// 200 with the file's bytes, or 404 for a missing name, a path with "..", or an unreadable file.
QByteArray replyFor(const QString &folder, const QString &name);

} // namespace FolderHttpReply

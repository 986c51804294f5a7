#include "support/FolderHttpReply.h"

#include <QDir>
#include <QFile>
#include <QList>

namespace FolderHttpReply {

std::optional<QString> requestedName(const QByteArray &buffer)
{
    if (!buffer.contains("\r\n\r\n"))
        return std::nullopt;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    return requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]).section(QLatin1Char('?'), 0, 0).mid(1)
                                  : QString();
}

QByteArray replyFor(const QString &folder, const QString &name)
{
    QFile file(QDir(folder).filePath(name));
    if (!name.isEmpty() && !name.contains(QLatin1String("..")) && file.open(QIODevice::ReadOnly)) {
        const QByteArray body = file.readAll();
        return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

} // namespace FolderHttpReply

/*
 * Parses a raw HTTP request head and builds a whole reply from a file of a folder, working on byte
 * arrays only, with no socket of its own.
 */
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
    // "GET /a/b.ts?x=1 HTTP/1.1" gives "a/b.ts": section() drops the query and mid(1) drops the
    // leading slash. A request line with no space gives an empty name, which replyFor() answers
    // with 404.
    return requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]).section(QLatin1Char('?'), 0, 0).mid(1)
                                  : QString();
}

QByteArray userAgent(const QByteArray &head)
{
    for (const QByteArray &line : head.left(head.indexOf("\r\n\r\n")).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // colon > 0 skips lines with nothing before the colon; the header name is compared
        // case-insensitively.
        if (colon > 0 && line.left(colon).trimmed().toLower() == "user-agent")
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QByteArray replyFor(const QString &folder, const QString &name)
{
    QFile file(QDir(folder).filePath(name));
    // Empty names and any name containing ".." are refused before the file is read, so both end in
    // the 404 below.
    if (!name.isEmpty() && !name.contains(QLatin1String("..")) && file.open(QIODevice::ReadOnly)) {
        const QByteArray body = file.readAll();
        return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

} // namespace FolderHttpReply

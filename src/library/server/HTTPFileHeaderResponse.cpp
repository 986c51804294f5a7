/*
 * Serves a file from disk with extra headers, sending either the whole file or one byte range.
 * respond() opens the file anew on each call and resolves the Range header through
 * requestedRange(). It then hands httplib a content provider that reads at most ChunkBytes per
 * call as the library asks for data, and stops when the shared cancel flag turns true.
 */
#include "library/server/HTTPFileHeaderResponse.h"

#include <QFile>
#include <QFileInfo>
#include <httplib.h>
#include <vector>

namespace {

// Big enough for full speed on loopback, small enough to notice a stop quickly.
constexpr qint64 ChunkBytes = 256 * 1024;

} // namespace

QString HTTPFileHeaderResponse::contentTypeForPath(const QString &path)
{
    static const QMap<QString, QString> types{
        {QStringLiteral("ts"), QStringLiteral("video/mp2t")},
        {QStringLiteral("m3u8"), QStringLiteral("application/vnd.apple.mpegurl")},
        {QStringLiteral("m4s"), QStringLiteral("video/iso.segment")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("m4v"), QStringLiteral("video/x-m4v")},
        {QStringLiteral("mov"), QStringLiteral("video/quicktime")},
        {QStringLiteral("mkv"), QStringLiteral("video/x-matroska")},
        {QStringLiteral("aac"), QStringLiteral("audio/aac")},
        {QStringLiteral("vtt"), QStringLiteral("text/vtt")},
        {QStringLiteral("srt"), QStringLiteral("text/plain")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
    };
    // Only the text after the last dot counts, lower-cased, so "Clip.MP4" is video/mp4; an unknown
    // or missing extension gives application/octet-stream.
    return types.value(QFileInfo(path).suffix().toLower(), QStringLiteral("application/octet-stream"));
}

void HTTPFileHeaderResponse::qsAddHeaders(const HTTPHeaderMap &headers)
{
    for (auto it = headers.begin(); it != headers.end(); ++it)
        qsHeaders_.insert(it.key(), it.value());
}

void HTTPFileHeaderResponse::respond(const httplib::Request &request, httplib::Response &reply,
                                     const std::shared_ptr<const std::atomic<bool>> &cancelled) const
{
    // The file is shared because the provider lambda keeps it open after respond() returns; it
    // closes once the last copy of the lambda is destroyed.
    auto file = std::make_shared<QFile>(filePath_);
    if (!file->open(QIODevice::ReadOnly)) {
        reply.status = 404;
        reply.set_content("Not Found", "text/plain");
        return;
    }
    // A Content-Type among the extra headers, matched in any letter case, replaces the type found
    // from the extension.
    std::string contentType = contentTypeForPath(filePath_).toStdString();
    for (auto it = qsHeaders_.begin(); it != qsHeaders_.end(); ++it) {
        if (it.key().compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0)
            contentType = it.value().toStdString();
        else
            reply.set_header(it.key().toStdString(), it.value().toStdString());
    }
    reply.set_header("Accept-Ranges", "bytes");
    const qint64 size = file->size();
    const auto range = requestedRange(QByteArray::fromStdString(request.get_header_value("Range")), size);
    if (range && range->first > range->last) {
        reply.status = 416;
        reply.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    const qint64 start = range ? range->first : 0;
    // For a 1000-byte file and "bytes=-300", start is 700 and length is 300; with no range, start
    // is 0 and length is 1000.
    const qint64 length = range ? range->last - range->first + 1 : size;
    reply.status = range ? 206 : 200;
    if (range) {
        reply.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                              std::to_string(range->last) + "/" + std::to_string(size));
    }
    // Only an empty file served whole reaches here, since any range on an empty file is
    // unsatisfiable; it gets an empty body instead of a provider.
    if (length == 0) {
        reply.set_content("", 0, contentType);
        return;
    }
    // One buffer per reply, never larger than the bytes to send, reused by every call of the
    // provider.
    auto buffer = std::make_shared<std::vector<char>>(size_t(std::min<qint64>(ChunkBytes, length)));
    reply.set_content_provider(
        size_t(length), contentType,
        [file, buffer, start, cancelled](size_t offset, size_t remaining, httplib::DataSink &sink) {
            if (cancelled->load())
                return false;
            // offset counts from the start of the range, so it is mapped back to a file position;
            // the file seeks only when the previous read did not leave it there.
            const qint64 position = start + qint64(offset);
            if (file->pos() != position && !file->seek(position))
                return false;
            const qint64 read = file->read(buffer->data(), std::min<qint64>(qint64(buffer->size()), qint64(remaining)));
            // A file cut short while being served ends the reply: the length is already sent.
            if (read <= 0)
                return false;
            return sink.write(buffer->data(), size_t(read));
        });
}

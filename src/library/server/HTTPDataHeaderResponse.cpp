/*
 * Builds responses whose whole body sits in memory and writes them into an httplib reply. The
 * factory functions set the body bytes and record a Content-Type in the header map, next to any
 * headers added later. respond() then copies that map into reply headers and serves either the
 * whole body or the one byte range that requestedRange() resolves.
 */
#include "library/server/HTTPDataHeaderResponse.h"

#include "foundation/QSJson.h"
#include "library/server/xmlCategory.h"

#include <httplib.h>

QS_DEFINE_LOGGING(HTTPDataHeaderResponse, 7)

std::unique_ptr<HTTPDataHeaderResponse> HTTPDataHeaderResponse::responseFromString(const QString &text)
{
    auto response = std::make_unique<HTTPDataHeaderResponse>(text.toUtf8());
    // The type is only recorded in the header map here; respond() reads it from there when the
    // reply is written.
    response->qsAddHeaders({{QStringLiteral("Content-Type"), QStringLiteral("text/plain; charset=utf-8")}});
    return response;
}

std::unique_ptr<HTTPDataHeaderResponse> HTTPDataHeaderResponse::responseFromData(const QByteArray &data)
{
    // No Content-Type is recorded, so respond() serves these bytes as application/octet-stream
    // unless a type is added later.
    return std::make_unique<HTTPDataHeaderResponse>(data);
}

std::unique_ptr<HTTPDataHeaderResponse> HTTPDataHeaderResponse::responseFromDictionary(
    const QVariantMap &dictionary, const QString &format, const QString &xmlContainer, bool pretty)
{
    if (format == QLatin1String("xml")) {
        auto response = std::make_unique<HTTPDataHeaderResponse>(
            xmlCategory::xmlRepresentationIn(dictionary, xmlContainer).toUtf8());
        response->qsAddHeaders({{QStringLiteral("Content-Type"), QStringLiteral("application/xml; charset=utf-8")}});
        return response;
    }
    // The proxy-aware writer does not exist here; the plain writer serves every plist value.
    const QByteArray json = QSJson::qsJsonData(dictionary, pretty);
    // A null result still becomes a response: the error is logged and the body is empty.
    if (json.isNull())
        QSLogError("-JSONRepresentation failed. %@", dictionary);
    auto response = std::make_unique<HTTPDataHeaderResponse>(json);
    response->qsAddHeaders({{QStringLiteral("Content-Type"), QStringLiteral("application/json")}});
    return response;
}

void HTTPDataHeaderResponse::qsAddHeaders(const HTTPHeaderMap &headers)
{
    for (auto it = headers.begin(); it != headers.end(); ++it)
        qsHeaders_.insert(it.key(), it.value());
}

void HTTPDataHeaderResponse::respond(const httplib::Request &request, httplib::Response &reply,
                                     const std::shared_ptr<const std::atomic<bool>> &) const
{
    // This stays the type when no header key matches Content-Type in any letter case; a matching
    // header goes to set_content instead of being set as a header.
    std::string contentType = "application/octet-stream";
    for (auto it = qsHeaders_.begin(); it != qsHeaders_.end(); ++it) {
        if (it.key().compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0)
            contentType = it.value().toStdString();
        else
            reply.set_header(it.key().toStdString(), it.value().toStdString());
    }
    reply.set_header("Accept-Ranges", "bytes");
    const qint64 size = data_.size();
    const auto range = requestedRange(QByteArray::fromStdString(request.get_header_value("Range")), size);
    if (range && range->first > range->last) {
        reply.status = 416;
        reply.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    if (range) {
        reply.status = 206;
        reply.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                              std::to_string(range->last) + "/" + std::to_string(size));
        const QByteArray part = data_.mid(range->first, range->last - range->first + 1);
        reply.set_content(part.constData(), size_t(part.size()), contentType);
        return;
    }
    reply.status = 200;
    reply.set_content(data_.constData(), size_t(size), contentType);
}

/*
 * Builds a MovieListReply from a reply in any of three forms. The document and map forms both end
 * in fromObject, which marks the result valid. It keeps every object in the "movies" array
 * together with its compact JSON text, and counts the other entries as skipped.
 */
#include "helperlink/MovieListReply.h"

#include <QJsonArray>
#include <QJsonDocument>

MovieListReply MovieListReply::fromDocument(const QJsonDocument &document)
{
    // Arrays, null and other non-object documents give an invalid reply with no entries.
    return document.isObject() ? fromObject(document.object()) : MovieListReply();
}

MovieListReply MovieListReply::fromReply(const QVariant &reply)
{
    if (reply.typeId() == QMetaType::QJsonDocument)
        return fromDocument(reply.value<QJsonDocument>());
    if (reply.typeId() == QMetaType::QVariantMap)
        return fromObject(QJsonObject::fromVariantMap(reply.toMap()));
    // A reply that already holds a MovieListReply is returned unchanged.
    if (reply.metaType() == QMetaType::fromType<MovieListReply>())
        return reply.value<MovieListReply>();
    return {};
}

MovieListReply MovieListReply::fromObject(const QJsonObject &object)
{
    MovieListReply result;
    // The reply is valid even without a "movies" array: a missing or non-array value reads as an
    // empty array, so there are zero entries and zero skipped.
    result.valid_ = true;
    const QJsonArray movies = object.value(QLatin1String("movies")).toArray();
    result.entries_.reserve(movies.size());
    for (const QJsonValue &movie : movies) {
        if (!movie.isObject()) {
            ++result.skipped_;
            continue;
        }
        QJsonObject entry = movie.toObject();
        // QJsonObject keeps its keys sorted, so entries with the same content give the same key
        // text.
        QByteArray key = QJsonDocument(entry).toJson(QJsonDocument::Compact);
        result.entries_.append({std::move(entry), std::move(key)});
    }
    return result;
}

/*
 * Stores each file's stream information from a helper's info reply. handleMovieInfo puts every
 * "tracks-" list in track order with trackLess and files the result under the reply's path, where
 * infoForMoviePath reads it.
 */
#include "helperlink/RemoteMovieInfo.h"

#include "helperlink/Remote.h"

#include <algorithm>

QS_LOGGING_AS(Remote)

namespace {

// Only these numeric types count as numbers, so a track sent as the string "3" is compared as
// text.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The order of "track" values: numbers as numbers, anything else as text.
bool trackLess(const QVariant &a, const QVariant &b)
{
    const QVariant ta = a.toMap().value(QStringLiteral("track"));
    const QVariant tb = b.toMap().value(QStringLiteral("track"));
    // A mixed pair falls back to text. Tracks 2 and 10 sort as 2, 10 when both are numbers, but as
    // "10", "2" when compared as text.
    if (isNumber(ta) && isNumber(tb))
        return ta.toDouble() < tb.toDouble();
    return ta.toString() < tb.toString();
}

} // namespace

void RemoteMovieInfo::handleMovieInfo(const QVariant &reply)
{
    const QVariantMap map = reply.toMap();
    const QVariant file = map.value(QStringLiteral("file"));
    QSLogInfo("got info for path: %@", file.toString());
    const QVariant infoValue = map.value(QStringLiteral("info"));
    if (!infoValue.isValid()) {
        QSLogError("no movie info: %@", map.value(QStringLiteral("errorMessage")).toString());
        return;
    }
    QVariantMap info = infoValue.toMap();
    for (auto it = info.begin(); it != info.end(); ++it) {
        if (!it.key().startsWith(QLatin1String("tracks-")) || it.value().typeId() != QMetaType::QVariantList)
            continue;
        QVariantList tracks = it.value().toList();
        if (tracks.size() > 1) {
            // The sort is stable, so tracks with equal values keep the order the helper sent them
            // in.
            std::stable_sort(tracks.begin(), tracks.end(), trackLess);
            it.value() = tracks;
        }
    }
    // A reply with info but no file is sorted and then dropped.
    if (file.isValid())
        infoForMovies_.insert(file.toString(), info);
}

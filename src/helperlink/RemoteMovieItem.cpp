/*
 * Wraps one movies-reply entry and answers every question from its "params" object. The title and
 * date are worked out once in the constructor; the other values are read from the stored JSON on
 * each call.
 */
#include "helperlink/RemoteMovieItem.h"

#include "foundation/NSDateQS.h"
#include "helperlink/Params.h"

RemoteMovieItem::RemoteMovieItem(const QJsonObject &entry)
    : entry_(entry)
{
    const QJsonObject params = entry_.value(QStringLiteral("params")).toObject();
    const QJsonValue name = params.value(QStringLiteral("name"));
    // A stored name is the title; only without one is it derived from the file.
    title_ = name.isString() ? name.toString() : Params::paramsWithDictionary(params.toVariantMap())->name();
    // The date text goes through NSDateQS; an empty or unparsable date leaves dateSeconds_ at 0,
    // which the movie list's recents pass over.
    const QString dateText = params.value(QStringLiteral("date")).toVariant().toString();
    if (!dateText.isEmpty()) {
        const QDateTime date = NSDateQS::dateFromDescription(dateText);
        if (date.isValid())
            dateSeconds_ = date.toSecsSinceEpoch();
    }
}

RemoteMovieItem::RemoteMovieItem(const QVariantMap &entry)
    : RemoteMovieItem(QJsonObject::fromVariantMap(entry))
{
}

QVariantMap RemoteMovieItem::params() const
{
    return entry_.value(QStringLiteral("params")).toObject().toVariantMap();
}

namespace {
// A params value as text, read as property-list values are (numbers give their digits).
QString paramsText(const QJsonObject &entry, const QString &key)
{
    return entry.value(QStringLiteral("params")).toObject().value(key).toVariant().toString();
}
} // namespace

QString RemoteMovieItem::title() const
{
    return title_;
}

qint64 RemoteMovieItem::dateSeconds() const
{
    return dateSeconds_;
}

QString RemoteMovieItem::clientId() const
{
    // Read through paramsText, so a numeric clientid of 42 compares as the text "42".
    return paramsText(entry_, QStringLiteral("clientid"));
}

QString RemoteMovieItem::serverId() const
{
    return paramsText(entry_, QStringLiteral("serverid"));
}

int RemoteMovieItem::status() const
{
    // Any status text other than the three below, including a missing one, counts as 3.
    const QString status = entryValue(QStringLiteral("status")).toString();
    if (status == QLatin1String("complete"))
        return 4;
    if (status == QLatin1String("queued"))
        return 1;
    if (status == QLatin1String("not processed"))
        return 2;
    return 3;
}

bool RemoteMovieItem::isEqualTo(const RemoteMovieItem &other) const
{
    // Compares the whole entry, so a change in any field, even one this class never reads, makes
    // two items unequal.
    return entry_ == other.entry_;
}

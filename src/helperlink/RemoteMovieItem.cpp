#include "helperlink/RemoteMovieItem.h"

#include "foundation/NSDateQS.h"
#include "helperlink/Params.h"
#include "platform/PlistEqual.h"

RemoteMovieItem::RemoteMovieItem(const QVariantMap &entry)
    : entry_(entry)
{
    const QVariantMap params = this->params();
    const QVariant name = params.value(QStringLiteral("name"));
    // A stored name is the title; only without one is it derived from the file.
    title_ = name.typeId() == QMetaType::QString ? name.toString()
                                                  : Params::paramsWithDictionary(params)->name();
    const QString dateText = params.value(QStringLiteral("date")).toString();
    if (!dateText.isEmpty()) {
        const QDateTime date = NSDateQS::dateFromDescription(dateText);
        if (date.isValid())
            dateSeconds_ = date.toSecsSinceEpoch();
    }
}

QVariantMap RemoteMovieItem::params() const
{
    return entry_.value(QStringLiteral("params")).toMap();
}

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
    return params().value(QStringLiteral("clientid")).toString();
}

QString RemoteMovieItem::serverId() const
{
    return params().value(QStringLiteral("serverid")).toString();
}

int RemoteMovieItem::status() const
{
    const QString status = entry_.value(QStringLiteral("status")).toString();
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
    return plistEqual(entry_, other.entry_);
}

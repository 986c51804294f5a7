/*
 * Converts property-list values to a one-key, type-tagged JSON object and back. Every encode
 * starts from normalized(), so each value is reduced to one canonical Qt type before it is tagged;
 * decode rebuilds exactly those canonical types. A failure anywhere inside a container fails the
 * whole value, and each function sets its ok flag to true first, so the flag reflects only that
 * call. archive/unarchive wrap one encoded value in a JSON array to give bytes.
 */
#include "platform/PlistCodec.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <limits>

namespace {
const QString TagString = QStringLiteral("string");
const QString TagInt = QStringLiteral("int");
const QString TagReal = QStringLiteral("real");
const QString TagBool = QStringLiteral("bool");
const QString TagData = QStringLiteral("data");
const QString TagDate = QStringLiteral("date");
const QString TagArray = QStringLiteral("array");
const QString TagDict = QStringLiteral("dict");

// Every failure path goes through here, so a failure always returns nil as well as clearing *ok
// when it is given.
QVariant fail(bool *ok)
{
    if (ok)
        *ok = false;
    return {};
}

QString dateText(const QDateTime &date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}
} // namespace

QVariant PlistCodec::normalized(const QVariant &value, bool *ok)
{
    // Set to true before recursing; nested calls report through their own elementOk, so one bad
    // element turns this call's answer false.
    if (ok)
        *ok = true;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {}; // nil stays nil
    case QMetaType::QString:
        return value;
    case QMetaType::Bool:
        return value;
    case QMetaType::Int:
    // All narrower and signed integer types, and the char types, widen to qint64 without loss.
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(value.toLongLong());
    case QMetaType::ULongLong: {
        const quint64 v = value.toULongLong();
        // Values above the qint64 range cannot stay integers, so they become doubles and may lose
        // digits; 2^63 becomes 9.223372036854776e18.
        if (v > quint64(std::numeric_limits<qint64>::max()))
            return QVariant(double(v));
        return QVariant(qint64(v));
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return QVariant(value.toDouble());
    case QMetaType::QByteArray:
        return value;
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return fail(ok);
        return QVariant(date.toUTC());
    }
    // A string list holds only strings, so its elements need no further normalization.
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString &s : value.toStringList())
            list.append(s);
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant &element : value.toList()) {
            bool elementOk = true;
            QVariant n = normalized(element, &elementOk);
            // Nil is refused inside a container, as is any element that itself failed.
            if (!elementOk || !n.isValid())
                return fail(ok);
            list.append(n);
        }
        return list;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap map;
        // A hash becomes a QVariantMap, so its keys end up sorted and encoding is deterministic.
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            bool elementOk = true;
            QVariant n = normalized(it.value(), &elementOk);
            if (!elementOk || !n.isValid())
                return fail(ok);
            map.insert(it.key(), n);
        }
        return map;
    }
    default:
        // Anything else, such as a QUrl or a QChar, is not a property-list value.
        return fail(ok);
    }
}

QJsonValue PlistCodec::encode(const QVariant &value)
{
    // Called without ok: a value that fails normalization is nil here and falls to the null case
    // below.
    const QVariant v = normalized(value);
    switch (v.typeId()) {
    case QMetaType::QString:
        return QJsonObject{{TagString, v.toString()}};
    case QMetaType::Bool:
        return QJsonObject{{TagBool, v.toBool()}};
    case QMetaType::LongLong:
        // Written as text because a JSON number is a double, which is exact only up to 2^53;
        // 9007199254740993 would otherwise come back as ...992.
        return QJsonObject{{TagInt, QString::number(v.toLongLong())}};
    case QMetaType::Double: {
        const double d = v.toDouble();
        // JSON has no NaN or infinity, so these are spelled as strings, which decode recognises.
        if (std::isnan(d))
            return QJsonObject{{TagReal, QStringLiteral("nan")}};
        if (std::isinf(d))
            return QJsonObject{{TagReal, d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf")}};
        return QJsonObject{{TagReal, d}};
    }
    case QMetaType::QByteArray:
        return QJsonObject{{TagData, QString::fromLatin1(v.toByteArray().toBase64())}};
    case QMetaType::QDateTime:
        return QJsonObject{{TagDate, dateText(v.toDateTime())}};
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &element : v.toList())
            array.append(encode(element));
        return QJsonObject{{TagArray, array}};
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), encode(it.value()));
        return QJsonObject{{TagDict, object}};
    }
    default:
        // Nil, or anything normalized refused. decode rejects null, so only unarchive turns it
        // back into nil.
        return QJsonValue(QJsonValue::Null);
    }
}

QVariant PlistCodec::decode(const QJsonValue &json, bool *ok)
{
    if (ok)
        *ok = true;
    const QJsonObject object = json.toObject();
    // Exactly one key is required; {} or an object with a second key fails. A non-object also
    // gives an empty object here and fails.
    if (!json.isObject() || object.size() != 1)
        return fail(ok);
    const QString tag = object.begin().key();
    const QJsonValue payload = object.begin().value();
    if (tag == TagString && payload.isString())
        return payload.toString();
    if (tag == TagBool && payload.isBool())
        return payload.toBool();
    if (tag == TagInt && payload.isString()) {
        bool parsed = false;
        // Fails for text that is not a whole decimal integer in qint64 range, such as "5.0" or
        // "9223372036854775808".
        const qint64 v = payload.toString().toLongLong(&parsed);
        return parsed ? QVariant(v) : fail(ok);
    }
    if (tag == TagReal) {
        if (payload.isDouble())
            return QVariant(payload.toDouble());
        const QString text = payload.toString();
        if (text == QLatin1String("nan"))
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        if (text == QLatin1String("inf"))
            return QVariant(std::numeric_limits<double>::infinity());
        if (text == QLatin1String("-inf"))
            return QVariant(-std::numeric_limits<double>::infinity());
        return fail(ok);
    }
    if (tag == TagData && payload.isString()) {
        // Any character outside base64 fails the value instead of being skipped.
        const auto result = QByteArray::fromBase64Encoding(payload.toString().toLatin1(),
                                                           QByteArray::AbortOnBase64DecodingErrors);
        return result ? QVariant(*result) : fail(ok);
    }
    if (tag == TagDate && payload.isString()) {
        const QDateTime date = QDateTime::fromString(payload.toString(), Qt::ISODateWithMs);
        return date.isValid() ? QVariant(date.toUTC()) : fail(ok);
    }
    if (tag == TagArray && payload.isArray()) {
        QVariantList list;
        for (const QJsonValue &element : payload.toArray()) {
            bool elementOk = true;
            list.append(decode(element, &elementOk));
            // The first bad element fails the whole list; the partly built list is discarded.
            if (!elementOk)
                return fail(ok);
        }
        return list;
    }
    if (tag == TagDict && payload.isObject()) {
        QVariantMap map;
        const QJsonObject entries = payload.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            bool elementOk = true;
            map.insert(it.key(), decode(it.value(), &elementOk));
            if (!elementOk)
                return fail(ok);
        }
        return map;
    }
    return fail(ok);
}

QByteArray PlistCodec::archive(const QVariant &value)
{
    // A one-element array, so that any value (a bare string too) makes a JSON document.
    return QJsonDocument(QJsonArray{encode(value)}).toJson(QJsonDocument::Compact);
}

QVariant PlistCodec::unarchive(const QByteArray &bytes, bool *ok)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Anything but a JSON array of exactly one element fails, including malformed JSON and an
    // empty array.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return fail(ok);
    const QJsonValue element = document.array().at(0);
    // A nil top-level value was encoded as null, and that is only accepted here and not by
    // decode().
    if (element.isNull()) {
        if (ok)
            *ok = true;
        return {};
    }
    return decode(element, ok);
}

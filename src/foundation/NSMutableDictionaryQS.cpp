/*
 * Typed setters for property-list dictionaries. Each one reduces its value to a plain stored form
 * (an integer, a double or a name), and a nil value removes the key through safeSetObject.
 */
#include "foundation/NSMutableDictionaryQS.h"

#include "foundation/NSDictionaryQS.h"

#include <charconv>

namespace NSMutableDictionaryQS {

void safeSetObject(QVariantMap &dictionary, const QVariant &object, const QString &key)
{
    // A null key is ignored; an empty non-null key is still used.
    if (key.isNull())
        return;
    if (object.isValid())
        dictionary.insert(key, object);
    else
        dictionary.remove(key);
}

void setInt(QVariantMap &dictionary, qint64 value, const QString &key)
{
    dictionary.insert(key, value);
}

void setBool(QVariantMap &dictionary, bool value, const QString &key)
{
    setInt(dictionary, value ? 1 : 0, key);
}

void setFloat(QVariantMap &dictionary, float value, const QString &key)
{
    char buffer[64];
    // to_chars without a format writes the shortest text that reads back as the same float.
    // Parsing that text as a double gives, for 0.1f, the double 0.1 instead of 0.100000001490116.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = double(value);
    std::from_chars(buffer, written.ptr, shortest);
    dictionary.insert(key, shortest);
}

void setClass(QVariantMap &dictionary, const QMetaObject *cls, const QString &key)
{
    safeSetObject(dictionary, NSDictionaryQS::heldClass(cls), key);
}

void setSelector(QVariantMap &dictionary, const QByteArray &selector, const QString &key)
{
    safeSetObject(dictionary, selector.isEmpty() ? QVariant() : QVariant(QString::fromUtf8(selector)), key);
}

} // namespace NSMutableDictionaryQS

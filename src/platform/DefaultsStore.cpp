/*
 * Implements the typed reads and writes once for every store, over the four virtual primitives.
 * Each read fetches through objectForKey and converts: a string goes through numberFromString, and
 * a double is cut to an integer by integerFromDouble. A value of any other kind gives zero or an
 * empty result. Each write boxes its value and calls setObject, and a null string or array becomes
 * nil, which removes the key.
 */
#include "platform/DefaultsStore.h"

#include "platform/PlistEqual.h"

#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace {
// A string the platform reads as a number: leading white space, then a decimal number; "YES" and
// "true" (any case) read as 1.
bool numberFromString(const QString &text, double *number)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0
        || trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        *number = 1;
        return true;
    }
    bool ok = false;
    *number = trimmed.toDouble(&ok);
    return ok;
}

// A stored number as an integer: truncated, clamped to the 64-bit range ("1e300" from a synced
// value is not undefined behaviour), NaN as 0.
qint64 integerFromDouble(double number)
{
    // 2^63 is exact as a double, while the largest qint64 is not. Any value at or beyond it is
    // clamped before the cast, so 1e300 gives the largest qint64.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::isnan(number))
        return 0;
    if (number >= limit)
        return std::numeric_limits<qint64>::max();
    if (number <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(number);
}
} // namespace

bool DefaultsStore::boolForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    // A string is judged by its integer part: "YES" gives 1 and so true, while "0.5" truncates to
    // 0 and gives false.
    if (v.typeId() == QMetaType::QString) {
        double number = 0;
        return numberFromString(v.toString(), &number) && integerFromDouble(number) != 0;
    }
    // A number is judged as a double, so a stored 0.5 gives true, unlike the string "0.5".
    return plistIsNumber(v) && v.toDouble() != 0;
}

qint64 DefaultsStore::integerForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    // Strings truncate toward zero: "3.9" gives 3 and "-2.7" gives -2.
    if (v.typeId() == QMetaType::QString) {
        double number = 0;
        return numberFromString(v.toString(), &number) ? integerFromDouble(number) : 0;
    }
    // Floating values are clamped here; other numbers go through toLongLong.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return integerFromDouble(v.toDouble());
    return plistIsNumber(v) ? v.toLongLong() : 0;
}

float DefaultsStore::floatForKey(const QString &key) const
{
    return float(doubleForKey(key));
}

double DefaultsStore::doubleForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString) {
        double number = 0;
        // "YES" and "true" give 1.0 here too.
        return numberFromString(v.toString(), &number) ? number : 0;
    }
    return plistIsNumber(v) ? v.toDouble() : 0;
}

QString DefaultsStore::stringForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    // Checked before the general number case, because QVariant turns a bool into "true" rather
    // than "1".
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (plistIsNumber(v))
        return v.toString();
    return {};
}

QByteArray DefaultsStore::dataForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    // A string is not turned into bytes.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

QVariantList DefaultsStore::arrayForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    // A QStringList is accepted as well and comes back as a list of string values.
    return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList ? v.toList()
                                                                                         : QVariantList();
}

QVariantMap DefaultsStore::dictionaryForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    // A QVariantHash comes back as a map, ordered by key.
    return v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantHash ? v.toMap()
                                                                                         : QVariantMap();
}

void DefaultsStore::setBool(bool value, const QString &key)
{
    setObject(QVariant(value), key);
}

void DefaultsStore::setInteger(qint64 value, const QString &key)
{
    setObject(QVariant(value), key);
}

void DefaultsStore::setFloat(float value, const QString &key)
{
    // Widened to a double, so reading it back with doubleForKey shows the float's rounding: 0.1f
    // reads as about 0.10000000149.
    setObject(QVariant(double(value)), key);
}

void DefaultsStore::setDouble(double value, const QString &key)
{
    setObject(QVariant(value), key);
}

void DefaultsStore::setString(const QString &value, const QString &key)
{
    // Only a null string removes the key; an empty but non-null string is stored.
    setObject(value.isNull() ? QVariant() : QVariant(value), key);
}

void DefaultsStore::setData(const QByteArray &value, const QString &key)
{
    setObject(value.isNull() ? QVariant() : QVariant(value), key);
}

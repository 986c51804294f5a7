/*
 * Typed reads from property-list dictionaries. Strings are read by their leading number, doubles
 * are clamped into the integer range, other numbers go through plistIsNumber, and anything else
 * reads as 0 or false. Classes are stored as their names: heldClass records each QMetaObject in a
 * shared table, and classForKey finds only classes recorded there earlier in this process.
 */
#include "foundation/NSDictionaryQS.h"

#include "platform/Guarded.h"
#include "platform/PlistEqual.h"

#include <QHash>
#include <QMetaObject>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace NSDictionaryQS {

namespace {
// The leading integer of a text, as the platform's integerValue reads it: spaces, a sign,
// digits; saturated on overflow; 0 when none.
qint64 leadingInteger(const QString &text)
{
    // 0* strips leading zeros before the digit run. "  -0042abc" gives −42, and "abc" leaves group
    // 2 empty, giving 0. A run too long for qint64 fails toLongLong and saturates, so
    // "99999999999999999999" gives the maximum.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)0*(\\d*)"));
    const QRegularExpressionMatch m = re.match(text);
    const bool negative = m.captured(1) == QLatin1String("-");
    bool ok = false;
    const qint64 magnitude = m.captured(2).isEmpty() ? 0 : m.captured(2).toLongLong(&ok);
    if (!m.captured(2).isEmpty() && !ok)
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return negative ? -magnitude : magnitude;
}

double leadingDouble(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

qint64 doubleToInteger(double d)
{
    if (std::isnan(d))
        return 0;
    // Out-of-range values are clamped before the cast, because converting a double beyond qint64's
    // range is undefined.
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    // The cast truncates toward zero, so −2.7 becomes −2.
    return qint64(d);
}

// The classes dictionaries have held, by name: Qt finds no class by its name alone.
Guarded<QHash<QString, const QMetaObject *>> &heldClasses()
{
    static Guarded<QHash<QString, const QMetaObject *>> classes;
    return classes;
}

// The name a class or an operation is held by; null for any other value.
QString heldName(const QVariantMap &dictionary, const QString &key)
{
    const QVariant v = dictionary.value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}
} // namespace

qint64 intForKey(const QVariantMap &dictionary, const QString &key)
{
    const QVariant v = dictionary.value(key);
    if (v.typeId() == QMetaType::QString)
        return leadingInteger(v.toString());
    // Doubles go through the clamp rather than toLongLong, so NaN and huge values have a fixed
    // result.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return doubleToInteger(v.toDouble());
    return plistIsNumber(v) ? v.toLongLong() : 0;
}

bool boolForKey(const QVariantMap &dictionary, const QString &key)
{
    const QVariant v = dictionary.value(key);
    if (v.typeId() == QMetaType::QString) {
        // "YES", "true", "y", "t" or a non-zero digit after spaces, a sign and zeros.
        static const QRegularExpression re(QStringLiteral("^\\s*[+-]?0*[YyTt1-9]"));
        return re.match(v.toString()).hasMatch();
    }
    // Any non-zero number is true, so 0.5 reads as true.
    return plistIsNumber(v) && v.toDouble() != 0.0;
}

float floatForKey(const QVariantMap &dictionary, const QString &key)
{
    const QVariant v = dictionary.value(key);
    if (v.typeId() == QMetaType::QString)
        return float(leadingDouble(v.toString()));
    return plistIsNumber(v) ? float(v.toDouble()) : 0.0f;
}

const QMetaObject *classForKey(const QVariantMap &dictionary, const QString &key)
{
    const QString name = heldName(dictionary, key);
    if (name.isEmpty())
        return nullptr;
    // An unregistered name gives the null pointer that QHash::value returns by default.
    return heldClasses().with([&name](const QHash<QString, const QMetaObject *> &classes) { return classes.value(name); });
}

QByteArray selectorForKey(const QVariantMap &dictionary, const QString &key)
{
    return heldName(dictionary, key).toUtf8();
}

QVariant heldClass(const QMetaObject *cls)
{
    if (!cls)
        return {};
    const QString name = QString::fromUtf8(cls->className());
    // Registering a class under a name already present replaces the earlier entry. The name
    // returned is the value to store in the dictionary.
    heldClasses().with([&name, cls](QHash<QString, const QMetaObject *> &classes) { classes.insert(name, cls); });
    return name;
}

QVariantMap mutableCopyWithLowercaseKeys(const QVariantMap &dictionary)
{
    QVariantMap result;
    // Keys differing only in case collapse into one. QVariantMap iterates in ascending key order,
    // so with "Key" and "key" the value under "key" is inserted last and wins.
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        result.insert(it.key().toLower(), it.value());
    return result;
}

} // namespace NSDictionaryQS

/*
 * Compares two property-list values by kind rather than by Qt's loose QVariant equality. Nil is
 * handled first, then any pair involving a number, then type matching: maps and hashes may meet
 * each other, and so may variant and string lists. Containers recurse through plistEqual element
 * by element.
 */
#include "platform/PlistEqual.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

bool plistIsNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

namespace {
bool isFloating(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}
} // namespace

bool plistEqual(const QVariant &a, const QVariant &b)
{
    // Nil equals only nil; nil against any value is false.
    if (!a.isValid() || !b.isValid())
        return !a.isValid() && !b.isValid();
    if (plistIsNumber(a) || plistIsNumber(b)) {
        if (!plistIsNumber(a) || !plistIsNumber(b))
            return false;
        // A floating side makes the comparison by double, so int 1, 1.0 and true all compare
        // equal.
        if (isFloating(a) || isFloating(b))
            return a.toDouble() == b.toDouble();
        if (a.typeId() == QMetaType::ULongLong || b.typeId() == QMetaType::ULongLong)
            return a.toULongLong() == b.toULongLong() && a.toLongLong() == b.toLongLong();
        // Bools and the remaining integer types compare as qint64, so true equals 1.
        return a.toLongLong() == b.toLongLong();
    }
    // From here on, numbers are excluded, so a string never meets the numeric path and "5" differs
    // from 5.
    if (a.typeId() != b.typeId()) {
        // A QVariantHash and a QVariantMap hold the same kind of value.
        const bool aMap = a.typeId() == QMetaType::QVariantMap || a.typeId() == QMetaType::QVariantHash;
        const bool bMap = b.typeId() == QMetaType::QVariantMap || b.typeId() == QMetaType::QVariantHash;
        const bool aList = a.typeId() == QMetaType::QVariantList || a.typeId() == QMetaType::QStringList;
        const bool bList = b.typeId() == QMetaType::QVariantList || b.typeId() == QMetaType::QStringList;
        if (!(aMap && bMap) && !(aList && bList))
            return false;
    }
    switch (a.typeId()) {
    case QMetaType::QString:
        return a.toString() == b.toString();
    case QMetaType::QByteArray:
        return a.toByteArray() == b.toByteArray();
    case QMetaType::QDateTime:
        return a.toDateTime() == b.toDateTime();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        // toList also converts a QStringList, so a string list and a variant list of the same
        // strings compare equal.
        const QVariantList la = a.toList(), lb = b.toList();
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i)
            if (!plistEqual(la.at(i), lb.at(i)))
                return false;
        return true;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        // Equal sizes, plus every key of a being found in b, rule out extra keys in b; key order
        // plays no part.
        const QVariantMap ma = a.toMap(), mb = b.toMap();
        if (ma.size() != mb.size())
            return false;
        for (auto it = ma.cbegin(); it != ma.cend(); ++it) {
            auto other = mb.constFind(it.key());
            if (other == mb.cend() || !plistEqual(it.value(), other.value()))
                return false;
        }
        return true;
    }
    default:
        // Any remaining type falls back to QVariant's own equality.
        return a == b;
    }
}

/*
 * In-place helpers for QVariantList: an append that skips nil, reversal, and stable sorts that
 * read one key from each map element and order missing values first.
 */
#include "foundation/NSMutableArrayQS.h"

#include "platform/PlistEqual.h"

#include <QVariantMap>
#include <algorithm>

namespace NSMutableArrayQS {

namespace {
QVariant property(const QVariant &element, const QString &key)
{
    // Elements that are not maps, and maps without the key, give an invalid value.
    return element.typeId() == QMetaType::QVariantMap ? element.toMap().value(key) : QVariant();
}

bool isInteger(const QVariant &v)
{
    // An integer here is a number stored without a floating type, so a Double or Float never takes
    // the exact path.
    return plistIsNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// Integers compare exactly (beyond 2^53 too); anything else as doubles.
bool numberLess(const QVariant &a, const QVariant &b)
{
    if (isInteger(a) && isInteger(b))
        return a.toLongLong() < b.toLongLong();
    return a.toDouble() < b.toDouble();
}
} // namespace

void safeAddObject(QVariantList &array, const QVariant &object)
{
    if (object.isValid())
        array.append(object);
}

void sortUsingStringProperty(QVariantList &array, const QString &key)
{
    std::stable_sort(array.begin(), array.end(), [&key](const QVariant &a, const QVariant &b) {
        const QVariant va = property(a, key);
        const QVariant vb = property(b, key);
        // Missing values sort first and tie with each other. For a missing a and a present b the
        // answer is true; for any other pair with a missing side it is false. Example: values [3,
        // none, 1] sort to [none, 1, 3].
        if (!va.isValid() || !vb.isValid())
            return !va.isValid() && vb.isValid();
        return va.toString().compare(vb.toString(), Qt::CaseInsensitive) < 0;
    });
}

void sortUsingNumberProperty(QVariantList &array, const QString &key)
{
    std::stable_sort(array.begin(), array.end(), [&key](const QVariant &a, const QVariant &b) {
        const QVariant va = property(a, key);
        const QVariant vb = property(b, key);
        if (!va.isValid() || !vb.isValid())
            return !va.isValid() && vb.isValid();
        return numberLess(va, vb);
    });
}

void reverse(QVariantList &array)
{
    std::reverse(array.begin(), array.end());
}

} // namespace NSMutableArrayQS

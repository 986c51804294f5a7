/*
 * Queries on QVariantList in which an invalid QVariant stands for nil. The variant overload of
 * arrayOfUniqueStrings keeps only QString-typed elements and passes them to the string overload.
 */
#include "foundation/NSArrayQS.h"

#include "platform/PlistEqual.h"

#include <QRandomGenerator>
#include <algorithm>

namespace NSArrayQS {

QVariant safeObjectAtIndex(const QVariantList &array, qsizetype index)
{
    return index >= 0 && index < array.size() ? array.at(index) : QVariant();
}

QStringList arrayOfUniqueStrings(const QVariantList &array)
{
    QStringList strings;
    for (const QVariant &element : array) {
        if (element.typeId() == QMetaType::QString)
            strings.append(element.toString());
    }
    return arrayOfUniqueStrings(strings);
}

QStringList arrayOfUniqueStrings(const QStringList &strings)
{
    QStringList sorted = strings;
    // The sort is stable and ignores case, but only adjacent entries equal with case are dropped.
    // ["b", "B", "b"] keeps all three, since no neighbours match exactly.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QStringList result;
    for (const QString &s : std::as_const(sorted)) {
        if (result.isEmpty() || result.last() != s)
            result.append(s);
    }
    return result;
}

QVariant randomObject(const QVariantList &array)
{
    if (array.isEmpty())
        return {};
    // bounded(n) yields 0 to n−1, so the index is always in range.
    return array.at(qsizetype(QRandomGenerator::global()->bounded(quint64(array.size()))));
}

QVariant firstObjectMatchingObject(const QVariantList &array, const QVariant &object)
{
    for (const QVariant &element : array) {
        // Returns the element stored in the array, not the argument.
        if (plistEqual(element, object))
            return element;
    }
    return {};
}

} // namespace NSArrayQS

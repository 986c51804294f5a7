#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantList>

// Nil-safe reads and small queries on lists of property-list values.
namespace NSArrayQS {

// nil when index is negative or not below the count.
QVariant safeObjectAtIndex(const QVariantList &array, qsizetype index);
// The string elements only, sorted ignoring case; an element equal (with case) to the one kept
// just before it is dropped.
QStringList arrayOfUniqueStrings(const QVariantList &array);
QStringList arrayOfUniqueStrings(const QStringList &strings);
// A uniformly chosen element; nil when empty.
QVariant randomObject(const QVariantList &array);
// The first element equal (plistEqual) to object; nil when none.
QVariant firstObjectMatchingObject(const QVariantList &array, const QVariant &object);

} // namespace NSArrayQS

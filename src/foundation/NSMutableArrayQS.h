#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// In-place changes of lists of property-list values.
namespace NSMutableArrayQS {

// A nil object is ignored.
void safeAddObject(QVariantList &array, const QVariant &object);
// Stable ascending sorts of QVariantMap elements by the value under key: as text ignoring case,
// or as numbers. Elements without the value sort first.
void sortUsingStringProperty(QVariantList &array, const QString &key);
void sortUsingNumberProperty(QVariantList &array, const QString &key);
void reverse(QVariantList &array);

} // namespace NSMutableArrayQS

#pragma once

#include <QVariantList>

// The array rules of the JSON-safe conversion (see NSObjectQSJsonableDefaults).
namespace NSArrayQSJsonDefaults {

// The array itself when every element is simple; else a new array of each element's JSON-safe
// form, or nil when any element has none.
QVariant jsonifiedArray(const QVariantList &array);
// A new array with every element turned back when at least one element is a wrapper; else the
// array itself. Elements that turn back into nil are left out.
QVariant deJsonifiedArray(const QVariantList &array);

} // namespace NSArrayQSJsonDefaults

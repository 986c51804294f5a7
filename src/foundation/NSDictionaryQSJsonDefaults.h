#pragma once

#include <QVariantMap>

// The dictionary rules of the JSON-safe conversion (see NSObjectQSJsonableDefaults).
namespace NSDictionaryQSJsonDefaults {

// The dictionary itself when every value is simple; else a new dictionary of each value's
// JSON-safe form under the same key, or nil when any value has none. Keys are not converted.
QVariant jsonifiedDictionary(const QVariantMap &dictionary);
// A wrapper: the object its registered type rebuilds (nil for an unknown type). Otherwise a new
// dictionary with every value turned back when at least one value is a wrapper, else the
// dictionary itself. Values that turn back into nil are left out.
QVariant deJsonifiedDictionary(const QVariantMap &dictionary);

} // namespace NSDictionaryQSJsonDefaults

#pragma once

#include <QString>
#include <QVariant>

// Making any stored value JSON-safe and back. Jsonable objects (QSJsonableDefaults, held in a
// QVariant as std::shared_ptr<QSJsonableDefaults>) become wrapper dictionaries
// {"QSJsonibleClassName": name, "QSJsonibleObject": plain form}; arrays and dictionaries are
// rebuilt around them. An invalid QVariant is nil.
//
// A value with no JSON-safe form gives nil, and so does a container holding such an element
// anywhere inside it: the whole container is refused (and logged) rather than stored with a gap.
// On the way back, only registered types are rebuilt: an unknown name gives nil, and an element
// that gives nil is left out of its rebuilt container.
namespace NSObjectQSJsonableDefaults {

inline constexpr char ClassNameKey[] = "QSJsonibleClassName";
inline constexpr char ObjectKey[] = "QSJsonibleObject";

// A string, data, number or date.
bool isSimplePlistObject(const QVariant &value);
// A dictionary with a non-nil "QSJsonibleClassName" entry.
bool isJsonifiedObject(const QVariant &value);
// The JSON-safe form, or nil when the value has none.
QVariant jsonifiedObject(const QVariant &value);
// The value with its wrappers turned back into objects.
QVariant deJsonifiedObject(const QVariant &value);

} // namespace NSObjectQSJsonableDefaults

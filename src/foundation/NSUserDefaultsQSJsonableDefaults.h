#pragma once

#include "platform/SettingsStore.h"

#include <QVariant>

// Jsonable values (see NSObjectQSJsonableDefaults) in a settings object: the standard settings
// unless another is given (the application-group suite, QSGroupUserDefaults). A null store stores
// nothing and reads nil.
namespace NSUserDefaultsQSJsonableDefaults {

// Stores value's JSON-safe form; nil removes the key. A value with no JSON-safe form is logged and
// not stored (the old value stays): answers false.
bool setJsonableObject(const QVariant &value, const QString &key, DefaultsStore *store = &SettingsStore::standard());
QVariant jsonableObjectForKey(const QString &key, DefaultsStore *store = &SettingsStore::standard());

} // namespace NSUserDefaultsQSJsonableDefaults

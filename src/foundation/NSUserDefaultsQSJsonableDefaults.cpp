/*
 * Stores values in settings only in a JSON-safe form, converting them with
 * NSObjectQSJsonableDefaults, and turns them back on reading. An invalid value removes the key and
 * counts as success. A value with no JSON-safe form is logged and left unstored, so any earlier
 * value under the key remains.
 */
#include "foundation/NSUserDefaultsQSJsonableDefaults.h"

#include "foundation/NSObjectQSJsonableDefaults.h"
#include "platform/Logger.h"

QS_FIXED_LOGGING(NSUserDefaultsQSJsonableDefaults, 7)

namespace NSUserDefaultsQSJsonableDefaults {

bool setJsonableObject(const QVariant &value, const QString &key, DefaultsStore *store)
{
    if (!store || key.isNull())
        return false;
    if (!value.isValid()) {
        store->removeObject(key);
        return true;
    }
    const QVariant safe = NSObjectQSJsonableDefaults::jsonifiedObject(value);
    if (!safe.isValid()) {
        QSLogError("Not stored: the value for %@ has no JSON-safe form", key);
        return false;
    }
    store->setObject(safe, key);
    return true;
}

QVariant jsonableObjectForKey(const QString &key, DefaultsStore *store)
{
    if (!store || key.isNull())
        return {};
    return NSObjectQSJsonableDefaults::deJsonifiedObject(store->objectForKey(key));
}

} // namespace NSUserDefaultsQSJsonableDefaults

#pragma once

#include "foundation/QSJsonableDefaults.h"

#include <functional>

// The jsonable types that may be rebuilt from stored values, by name. Names arrive from the
// cloud, so nothing but a registered type is ever made from them. Safe from any thread.
class QSJsonableRegistry
{
public:
    // Rebuilds an object from its plain form; null when it cannot.
    using Factory = std::function<std::shared_ptr<QSJsonableDefaults>(const QVariant &proxy)>;

    // Registers (or replaces) the factory for a type name.
    static void registerType(const QString &className, Factory factory);
    static void unregisterType(const QString &className);
    // The object rebuilt by the named type's factory; null for an unknown name.
    static std::shared_ptr<QSJsonableDefaults> objectFromJson(const QString &className, const QVariant &proxy);
};

#include "foundation/QSJsonableRegistry.h"

#include "platform/Guarded.h"

#include <QHash>

namespace {
using Factories = QHash<QString, QSJsonableRegistry::Factory>;

// Types register from static initialisers and tests; stored values are read on any thread.
Guarded<Factories> &registry()
{
    static Guarded<Factories> factories;
    return factories;
}
} // namespace

void QSJsonableRegistry::registerType(const QString &className, Factory factory)
{
    registry().with([&](Factories &factories) {
        if (factory)
            factories.insert(className, std::move(factory));
        else
            factories.remove(className);
    });
}

void QSJsonableRegistry::unregisterType(const QString &className)
{
    registry().with([&className](Factories &factories) { factories.remove(className); });
}

std::shared_ptr<QSJsonableDefaults> QSJsonableRegistry::objectFromJson(const QString &className,
                                                                        const QVariant &proxy)
{
    const Factory factory =
        registry().with([&className](const Factories &factories) { return factories.value(className); });
    // Called outside the lock: a factory may itself read stored values.
    return factory ? factory(proxy) : nullptr;
}

#include "foundation/QSJsonableRegistry.h"

#include <QHash>
#include <QMutex>

namespace {
struct Registry
{
    QMutex mutex;
    QHash<QString, QSJsonableRegistry::Factory> factories;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}
} // namespace

void QSJsonableRegistry::registerType(const QString &className, Factory factory)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    if (factory)
        r.factories.insert(className, std::move(factory));
    else
        r.factories.remove(className);
}

void QSJsonableRegistry::unregisterType(const QString &className)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.factories.remove(className);
}

std::shared_ptr<QSJsonableDefaults> QSJsonableRegistry::objectFromJson(const QString &className,
                                                                        const QVariant &proxy)
{
    Factory factory;
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        factory = r.factories.value(className);
    }
    // Called outside the lock: a factory may itself read stored values.
    return factory ? factory(proxy) : nullptr;
}

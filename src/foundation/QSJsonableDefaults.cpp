/*
 * Boxes a jsonable object in a QVariant as the base shared pointer, a null pointer becoming an
 * invalid variant, and unboxes only that exact meta type.
 */
#include "foundation/QSJsonableDefaults.h"

QVariant QSJsonableDefaults::toVariant(std::shared_ptr<QSJsonableDefaults> object)
{
    if (!object)
        return {};
    return QVariant::fromValue(std::move(object));
}

std::shared_ptr<QSJsonableDefaults> QSJsonableDefaults::fromVariant(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<std::shared_ptr<QSJsonableDefaults>>())
        return nullptr;
    return value.value<std::shared_ptr<QSJsonableDefaults>>();
}

/*
 * Keeps one process-wide factory in a function-local static and makes each banner through it, or a
 * null banner of the requested size while the factory is empty.
 */
#include "ads/BannerProvider.h"

#include "ads/NullBannerProvider.h"

namespace {
BannerProvider::Factory &installedFactory()
{
    static BannerProvider::Factory factory;
    return factory;
}
} // namespace

std::unique_ptr<BannerProvider> BannerProvider::make(const QString &adUnitId, const QSize &size)
{
    if (installedFactory())
        return installedFactory()(adUnitId, size);
    return std::make_unique<NullBannerProvider>(size);
}

void BannerProvider::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

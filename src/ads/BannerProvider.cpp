#include "ads/BannerProvider.h"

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

NullBannerProvider::NullBannerProvider(const QSize &size)
    : view_(new QWidget)
{
    view_->resize(size);
}

NullBannerProvider::~NullBannerProvider()
{
    delete view_.data();
}

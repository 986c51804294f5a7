/*
 * Makes an empty view of the requested size and deletes it with the banner unless it is already
 * gone.
 */
#include "ads/NullBannerProvider.h"

#include <QWidget>

NullBannerProvider::NullBannerProvider(const QSize &size)
    : view_(new QWidget)
{
    view_->resize(size);
}

NullBannerProvider::~NullBannerProvider()
{
    delete view_.data();
}

#pragma once

#include "ads/BannerProvider.h"

#include <QPointer>

// The banner of no network: an empty view that never has an advert.
class NullBannerProvider final : public BannerProvider
{
public:
    explicit NullBannerProvider(const QSize &size);
    ~NullBannerProvider() override;

    QWidget *view() override { return view_; }
    void setCallbacks(Callbacks) override {}
    void setAutoRefresh(bool) override {}
    void loadAd() override {}

private:
    QPointer<QWidget> view_;
};

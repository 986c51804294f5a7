#pragma once

#include "ads/BannerProvider.h"
#include "ads/QSAdView.h"

#include <memory>

// The ad network's banner as a candidate of the strip: made on the first load for the banner
// unit id of the device class, refreshing itself while started. Main thread only.
class QSNetworkBannerView final : public QSAdView
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    // Keeps the frame's origin; the size is defaultAdSize().
    explicit QSNetworkBannerView(const QRect &frame, QWidget *parent = nullptr);
    ~QSNetworkBannerView() override;

    // 768 x 90 on a tablet, 320 x 50 otherwise.
    static QSize defaultAdSize();

    BannerProvider *bannerView() const { return bannerView_.get(); }
    bool networkAdReady() const { return networkAdReady_; }
    bool modalViewPresented() const { return modalViewPresented_; }

    void stop() override;
    void pause() override;
    bool isReady() override { return networkAdReady_; }
    void tryLoad() override;
    void reload() override;
    void setFrame(const QRect &frame);

private:
    void adLoaded();
    void adFailed();

    std::unique_ptr<BannerProvider> bannerView_;
    bool networkAdReady_ = false;
    bool modalViewPresented_ = false;
};

#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

// One banner of an ad network: its own view, which loads adverts, refreshes itself and reports
// through the callbacks. No ad network exists here: the installed factory makes the banners
// (the shipped one makes null banners that never have an advert). Main thread only.
class BannerProvider
{
public:
    struct Callbacks
    {
        std::function<void()> adLoaded;
        std::function<void()> adFailed;
        std::function<void()> willPresentScreen;
        std::function<void()> didDismissScreen;
        std::function<void()> willLeaveApplication;
        std::function<void()> closeRequested;
    };
    using Factory = std::function<std::unique_ptr<BannerProvider>(const QString &adUnitId, const QSize &size)>;

    virtual ~BannerProvider() = default;

    // The network's banner view; the caller places it and may destroy it.
    virtual QWidget *view() = 0;
    virtual void setCallbacks(Callbacks callbacks) = 0;
    virtual void setAutoRefresh(bool on) = 0;
    virtual void loadAd() = 0;

    // A banner of the installed network for the unit id and size.
    static std::unique_ptr<BannerProvider> make(const QString &adUnitId, const QSize &size);
    // Test-only: another network; an empty factory restores the null network.
    static void setFactory(Factory factory);
};


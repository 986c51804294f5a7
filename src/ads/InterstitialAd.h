#pragma once

#include <QString>
#include <functional>

class Screen;

// The third source of a video advert: the ad network's full-screen interstitial. Main thread only.
class InterstitialAd
{
public:
    struct Callbacks
    {
        std::function<void()> willAppear;
        std::function<void()> didDisappear;
    };

    virtual ~InterstitialAd() = default;
    virtual void setCallbacks(Callbacks callbacks) = 0;
    // Starts loading an advert for the unit id.
    virtual void load(const QString &adUnitId) = 0;
    virtual bool isReady() = 0;
    virtual void present(Screen *from) = 0;
};


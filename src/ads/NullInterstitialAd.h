#pragma once

#include "ads/InterstitialAd.h"

// No ad network: never has an interstitial.
class NullInterstitialAd final : public InterstitialAd
{
public:
    void setCallbacks(Callbacks) override {}
    void load(const QString &) override {}
    bool isReady() override { return false; }
    void present(Screen *) override {}
};

#pragma once

#include "ads/VideoNetwork.h"

// No video-ad network: takes every request and never shows an advert.
class NullVideoNetwork final : public VideoNetwork
{
public:
    void start(const QString &, Callbacks) override {}
    QString playAd(Screen *) override { return {}; }
};

#pragma once

#include <QString>
#include <functional>
#include <memory>

class Screen;

// The second source of a video advert: a video-ad network, started once with the store
// identifier; it shows an advert when asked and reports through the callbacks. Main thread only.
class VideoNetwork
{
public:
    struct Callbacks
    {
        std::function<void()> willShowAd;
        // productSheetFollows: the store's product sheet opens after the advert.
        std::function<void(bool productSheetFollows)> willCloseAd;
        std::function<void()> productSheetClosed;
    };

    virtual ~VideoNetwork() = default;
    virtual void start(const QString &storeIdentifier, Callbacks callbacks) = 0;
    // A returned text is an error; null when the request was taken.
    virtual QString playAd(Screen *from) = 0;
};


#pragma once

#include <QString>
#include <functional>

class Screen;

// The first source of a video advert: a pre-roll advert played full screen over a screen.
// Main thread only.
class PrerollVideoSource
{
public:
    // played: a video was shown; error: a description, or null.
    using Callback = std::function<void(bool played, const QString &error)>;

    virtual ~PrerollVideoSource() = default;
    virtual bool canPresentVideoAds() = 0;
    // Calls back exactly once.
    virtual void presentVideoAdWithCallback(Screen *from, Callback callback) = 0;
};

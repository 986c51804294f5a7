#pragma once

#include "ads/PrerollVideoSource.h"
#include "platform/Logger.h"

#include <memory>
#include <optional>

class PrerollPlayer;

// The pre-roll source: a pre-roll advert played by a movie player over the application's blank
// video ("blank-video.m4v"). Without the blank video or a player that offers pre-roll adverts it
// cannot present (worked out once). The player's screen is shown only when the advert is still
// playing 0.2 s after it started, so an advert that ends at once shows nothing. Main thread only.
class StandaloneVideoAd final : public PrerollVideoSource
{
    QS_DECLARE_LOGGING
public:
    static constexpr qint64 presentationDelayMs = 200;

    // player: null means none (nothing to present).
    explicit StandaloneVideoAd(std::shared_ptr<PrerollPlayer> player);

    bool canPresentVideoAds() override;
    void presentVideoAdWithCallback(Screen *from, Callback callback) override;

    // The application's blank video; empty when it is missing.
    static QString blankVideoPath();
    // Test-only: the file to use as the blank video (an empty text restores the search).
    static void setBlankVideoPathForTesting(const QString &path);

private:
    std::shared_ptr<PrerollPlayer> player_;
    std::optional<bool> canPresent_;
};

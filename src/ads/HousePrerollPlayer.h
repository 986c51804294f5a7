#pragma once

#include "ads/PrerollPlayer.h"
#include "ads/VideoAdPlayerViewController.h"
#include "platform/Logger.h"

#include <QPointer>
#include <QUrl>


// The shipped pre-roll player: plays the house clip of the "QSHousePrerollClip" setting with
// GStreamer on a screen that covers the presenting screen's window. Without a usable clip it
// offers no pre-roll. The advert ends when the clip ends, fails, does not start within the
// player's slow-start time, or the person closes it. Main thread only.
class HousePrerollPlayer final : public PrerollPlayer
{
    QS_DECLARE_LOGGING
public:
    HousePrerollPlayer();
    ~HousePrerollPlayer() override;

    bool offersPreroll() override;
    void playPreroll(std::function<void(const QString &error)> completion) override;
    void present(Screen *from, std::function<void()> presented) override;
    void dismiss() override;

    // The screen of the advert playing or shown; null when none.
    VideoAdPlayerViewController *screen() const { return screen_; }

    // The clip a setting names: an absolute path, or a file, http or https address; empty (not
    // valid) for anything else.
    static QUrl clipUrl(const QString &setting);

private:
    void finish(const QString &error);
    void dropScreen();

    QPointer<VideoAdPlayerViewController> screen_;
    QPointer<QWidget> host_;
    std::function<void(const QString &)> completion_;
};

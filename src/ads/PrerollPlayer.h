#pragma once

#include <QString>
#include <functional>

class Screen;

// The movie player that plays a pre-roll advert over the application's blank video, on a
// full-screen screen of its own. Main thread only.
class PrerollPlayer
{
public:
    virtual ~PrerollPlayer() = default;

    // Whether this player has a pre-roll advert to play at all.
    virtual bool offersPreroll() = 0;
    // Starts the advert; completion runs once when it has finished (error: a description or null).
    virtual void playPreroll(std::function<void(const QString &error)> completion) = 0;
    // Shows the player's screen over the screen; presented runs once it is shown.
    virtual void present(Screen *from, std::function<void()> presented) = 0;
    virtual void dismiss() = 0;
};

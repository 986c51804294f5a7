#pragma once

// An event from outside the window that asks the player to act: media keys, a desktop media
// controller, the companion extension. Only remote-control events carry a player code.
struct RemoteControlEvent
{
    enum class Type { Touches, Motion, RemoteControl };
    // The player codes of remote-control events.
    enum Subtype : int {
        Play = 100,
        Pause = 101,
        Stop = 102,
        TogglePlayPause = 103,
        NextTrack = 104,
        PreviousTrack = 105,
    };

    Type type = Type::RemoteControl;
    int subtype = 0;
};

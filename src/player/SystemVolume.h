#pragma once

// The output volume the player's volume controls act on, 0..1. Main thread only.
class SystemVolume
{
public:
    virtual ~SystemVolume() = default;
    virtual float volume() = 0;
    virtual void setVolume(float volume) = 0;
};

#pragma once

#include "player/SystemVolume.h"

#include <QPointer>

class BaseMovieAdaptor;

// A desktop has no one "system volume" a player may set: the playing engine's own output volume
// stands in for it. Main thread only.
class EngineVolume final : public SystemVolume
{
public:
    explicit EngineVolume(BaseMovieAdaptor *adaptor);
    float volume() override;
    void setVolume(float volume) override;

private:
    QPointer<BaseMovieAdaptor> adaptor_;
};

/*
 * Forwards volume reads and writes to the adaptor; once it is deleted, reads give 0 and writes do
 * nothing.
 */
#include "player/overlay/EngineVolume.h"

#include "player/BaseMovieAdaptor.h"

EngineVolume::EngineVolume(BaseMovieAdaptor *adaptor)
    : adaptor_(adaptor)
{
}

float EngineVolume::volume()
{
    return adaptor_ ? adaptor_->volume() : 0;
}

void EngineVolume::setVolume(float volume)
{
    if (adaptor_)
        adaptor_->setVolume(volume);
}

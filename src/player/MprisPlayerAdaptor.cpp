/*
 * Forwards each MPRIS player request to the handler given at construction, as the matching
 * RemoteControlEvent code. Nothing is checked or queued here.
 */
#include "player/MprisPlayerAdaptor.h"

#include "player/RemoteControlEvent.h"

// Every request calls the handler, so an empty one would throw on the first call.
MprisPlayerAdaptor::MprisPlayerAdaptor(QObject *parent, std::function<void(int code)> handler)
    : QDBusAbstractAdaptor(parent)
    , handler_(std::move(handler))
{
}

void MprisPlayerAdaptor::Play()
{
    handler_(RemoteControlEvent::Play);
}

void MprisPlayerAdaptor::Pause()
{
    handler_(RemoteControlEvent::Pause);
}

void MprisPlayerAdaptor::Stop()
{
    handler_(RemoteControlEvent::Stop);
}

void MprisPlayerAdaptor::PlayPause()
{
    handler_(RemoteControlEvent::TogglePlayPause);
}

void MprisPlayerAdaptor::Next()
{
    handler_(RemoteControlEvent::NextTrack);
}

void MprisPlayerAdaptor::Previous()
{
    handler_(RemoteControlEvent::PreviousTrack);
}

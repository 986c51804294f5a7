/*
 * Keeps one libvlc state and updates it from each event fed in. change reports a transition only
 * when the state really differs, so repeated events return false.
 */
#include "player/vlc/VlcStateTranslator.h"

bool VlcStateTranslator::change(State next)
{
    if (next == state_)
        return false;
    state_ = next;
    return true;
}

void VlcStateTranslator::reset()
{
    state_ = Stopped;
    underBuffering_ = Stopped;
    cacheFull_ = false;
}

bool VlcStateTranslator::feed(Event event, float cachePercent)
{
    switch (event) {
    case Event::Opening:
        cacheFull_ = false;
        return change(Opening);
    case Event::Buffering: {
        // A Buffering event is not reported while playing with a full cache. Suppose Playing with
        // cacheFull_ true, then a 40% event: the state moves to Buffering with underBuffering_
        // Playing. A later 100% event returns it to Playing. If the cache never reached 100%, the
        // drop below full is not reported.
        const bool full = cachePercent >= 100;
        const bool wasFull = cacheFull_;
        cacheFull_ = full;
        if (state_ == Buffering)
            return full ? change(underBuffering_) : false;
        if (full)
            return false;
        // Filling the cache while opening, or a cache that ran dry while playing.
        if (state_ == Opening || (state_ == Playing && wasFull)) {
            underBuffering_ = state_;
            return change(Buffering);
        }
        return false;
    }
    case Event::Playing:
        // A Playing event while refilling a cache that ran dry during play is ignored until the
        // cache is full again.
        if (state_ == Buffering && !cacheFull_ && underBuffering_ == Playing)
            return false;
        return change(Playing);
    case Event::Paused:
        return change(Paused);
    case Event::Stopped:
        // Error survives the Stopped event that follows it.
        if (state_ == Error)
            return false;
        cacheFull_ = false;
        return change(Stopped);
    case Event::EndReached:
        return change(Ended);
    case Event::EncounteredError:
        return change(Error);
    }
    return false;
}

const char *VlcStateTranslator::name(State state)
{
    switch (state) {
    case Stopped:
        return "stopped";
    case Opening:
        return "opening";
    case Buffering:
        return "buffering";
    case Ended:
        return "ended";
    case Error:
        return "error";
    case Playing:
        return "playing";
    case Paused:
        return "paused";
    }
    return "unknown";
}

#pragma once

// Turns libvlc's player events into the player states the screen acts on, reporting only real
// changes. libvlc floods Buffering events with cache percentages while it plays; only a drop
// below a full cache (and the recovery) is a change. libvlc follows EncounteredError with
// Stopped; the error stays the state so that a failed movie is not taken for a finished one.
class VlcStateTranslator
{
public:
    // libvlc's own state numbers.
    enum State {
        Stopped = 0,
        Opening = 1,
        Buffering = 2,
        Ended = 3,
        Error = 4,
        Playing = 5,
        Paused = 6,
    };
    enum class Event {
        Opening,
        Buffering, // with the cache percentage
        Playing,
        Paused,
        Stopped,
        EndReached,
        EncounteredError,
    };

    // Feeds one event; returns true when the state changed (then state() is the new one).
    bool feed(Event event, float cachePercent = 0);
    State state() const { return state_; }
    // Starts over for a new media.
    void reset();

    static const char *name(State state);

private:
    State state_ = Stopped;
    State underBuffering_ = Stopped; // the state a Buffering state returns to
    bool cacheFull_ = false;
    bool change(State next);
};

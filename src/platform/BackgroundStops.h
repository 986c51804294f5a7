#pragma once

#include "platform/Logger.h"

#include <QString>
#include <functional>

// Stops that may block for long run here, each on a thread of its own: stopping a playback
// engine joins its threads, and one of them may sit in a network read that only ends when the
// peer answers. The main thread hands the stop over and moves on; it never waits for one. Once a
// stop that asks for it has let go, the work set with setAfterStops runs (the program's main()
// hands the free pages of the heap back to the system there, AllocatorPolicy). A finished stop's
// thread is joined from the main run loop. Before the program ends, finishAll()
// lets the run loop go on until every stop is done; whatever is still running when the
// application object goes is joined there. Main thread only, apart from the stops themselves.
class BackgroundStops final
{
    QS_DECLARE_LOGGING
public:
    // How long the end of the program waits for stops: far beyond any stop of a peer that answers
    // or closes its connection; a peer that does neither holds a stop for good.
    static constexpr qint64 ExitLimitMs = 15000;

    // What a stop's thread does once the stop has let go.
    enum class Then { Finish, RunAfterStopsWork };

    static BackgroundStops &sharedInstance();

    // Runs stop on a thread of its own and returns at once. The name is for the log. Once the
    // application object has gone (or where there is none), the stop runs to its end, still on a
    // thread of its own, before this returns.
    void run(const QString &name, std::function<void()> stop, Then then = Then::Finish);
    // Work for the thread of a stop run with Then::RunAfterStopsWork once its stop has let go,
    // before the stop counts as finished; none unless set. It runs one at a time: a stop that ends
    // while it runs leaves it to that run's thread, which runs it once more afterwards, so stops
    // ending together run it once or twice.
    void setAfterStops(std::function<void()> work);
    // Stops handed over whose threads have not been joined yet.
    int pendingCount() const;
    // Lets the main run loop go on (events, painting) until every stop has finished and its
    // thread has been joined, or limitMs (on the current Scheduler) have passed; answers whether
    // all finished. A stop still running then is left to the end of the process.
    bool finishAll(qint64 limitMs);

    struct State;

private:
    BackgroundStops();
    State *state_;
};

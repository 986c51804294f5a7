#pragma once

class Remote;

// The movie-list request of the screens that poll a helper (the movie list every 2 s, the play
// options every 0.5 s): a new request replaces one in flight, and a replaced request counts as a
// failure toward dropping the connection, so a poll asks only when none is in flight.
class MovieListPoll
{
public:
    static bool requestInFlight(const Remote &remote);
    // updateMovieList, unless a movie-list request is still on its way; true when one was sent.
    static bool updateUnlessInFlight(Remote &remote);
};

#pragma once

#include <memory>

class Movie;

// Where a movie's "copy to this device" goes: the movie controller installs itself here when it
// is made. Without one, the request is logged and dropped. Main thread only.
class MovieDownloads
{
public:
    virtual ~MovieDownloads() = default;
    // Starts an offline copy of the movie.
    virtual void downloadMovie(const std::shared_ptr<Movie> &movie) = 0;

    // Null when none is installed.
    static MovieDownloads *current();
    static void install(MovieDownloads *downloads); // nullptr uninstalls
};

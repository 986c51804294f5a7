/*
 * Installed as the current movie downloads for its lifetime, it only records each movie whose
 * download is asked for.
 */
#include "support/RecordingMovieDownloads.h"

RecordingMovieDownloads::RecordingMovieDownloads()
{
    MovieDownloads::install(this);
}

RecordingMovieDownloads::~RecordingMovieDownloads()
{
    if (MovieDownloads::current() == this)
        MovieDownloads::install(nullptr);
}

void RecordingMovieDownloads::downloadMovie(const std::shared_ptr<Movie> &movie)
{
    downloads.append(movie);
}

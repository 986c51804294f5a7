/*
 * Stores the installed MovieDownloads in an atomic pointer; install replaces it and current
 * returns it, or null.
 */
#include "library/downloads/MovieDownloads.h"

#include <atomic>

namespace {
std::atomic<MovieDownloads *> installedDownloads{nullptr};
}

MovieDownloads *MovieDownloads::current()
{
    return installedDownloads.load();
}

void MovieDownloads::install(MovieDownloads *downloads)
{
    installedDownloads.store(downloads);
}

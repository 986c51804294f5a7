/*
 * Keeps the installed screens in one atomic pointer, which current reads and install replaces.
 */
#include "library/movies/MovieScreens.h"

#include <atomic>

namespace {
std::atomic<MovieScreens *> installedScreens{nullptr};
}

MovieScreens *MovieScreens::current()
{
    return installedScreens.load();
}

void MovieScreens::install(MovieScreens *screens)
{
    installedScreens.store(screens);
}

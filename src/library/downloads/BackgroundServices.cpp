/*
 * Holds the one process-wide BackgroundServices pointer, atomic so any thread may read it.
 */
#include "library/downloads/BackgroundServices.h"

#include <atomic>

namespace {
std::atomic<BackgroundServices *> installedServices{nullptr};
}

BackgroundServices *BackgroundServices::current()
{
    return installedServices.load();
}

void BackgroundServices::install(BackgroundServices *services)
{
    installedServices.store(services);
}

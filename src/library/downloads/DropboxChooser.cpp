/*
 * Keeps the one installed chooser in an atomic pointer, read and replaced without locking.
 */
#include "library/downloads/DropboxChooser.h"

#include <atomic>

namespace {
std::atomic<DropboxChooser *> installedChooser{nullptr};
}

DropboxChooser *DropboxChooser::current()
{
    return installedChooser.load();
}

void DropboxChooser::install(DropboxChooser *chooser)
{
    installedChooser.store(chooser);
}

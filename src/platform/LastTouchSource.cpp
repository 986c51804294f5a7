/*
 * Holds the installed touch source in an atomic pointer, so any thread may read or replace it.
 */
#include "platform/LastTouchSource.h"

#include <atomic>

namespace {
std::atomic<LastTouchSource *> installed{nullptr};
}

LastTouchSource *LastTouchSource::current()
{
    return installed.load();
}

void LastTouchSource::setCurrent(LastTouchSource *source)
{
    installed.store(source);
}

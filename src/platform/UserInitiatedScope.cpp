/*
 * Counts live scopes per thread, and isActive holds while any scope exists.
 */
#include "platform/UserInitiatedScope.h"

namespace {
thread_local int depth = 0;
}

UserInitiatedScope::UserInitiatedScope()
{
    ++depth;
}

UserInitiatedScope::~UserInitiatedScope()
{
    --depth;
}

bool UserInitiatedScope::isActive()
{
    return depth > 0;
}

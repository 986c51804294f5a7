/*
 * Keeps the installed notifier in a plain pointer, set and read on the main thread only.
 */
#include "platform/LocalNotifications.h"

namespace {
LocalNotifications *installed = nullptr;
}

LocalNotifications *LocalNotifications::current()
{
    return installed;
}

void LocalNotifications::setCurrent(LocalNotifications *notifications)
{
    installed = notifications;
}

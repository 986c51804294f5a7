/*
 * Installs itself as the current interface list on construction; when destroyed, it uninstalls
 * only if it is still current.
 */
#include "support/FakeNetworkInterfaces.h"

FakeNetworkInterfaces::FakeNetworkInterfaces()
{
    NetworkInterfaces::setCurrent(this);
}

FakeNetworkInterfaces::~FakeNetworkInterfaces()
{
    if (&NetworkInterfaces::current() == this)
        NetworkInterfaces::setCurrent(nullptr);
}

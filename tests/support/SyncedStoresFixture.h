#pragma once

#include "support/FakeScheduler.h"
#include "support/TempDataRoot.h"

// A fresh data root for tests of the shared settings, cloud and synced stores, time on a fake clock.
// The shared stores are dropped before the rest goes, so that none outlives its folder or its scheduler.
class SyncedStoresFixture
{
public:
    SyncedStoresFixture() = default;
    ~SyncedStoresFixture();
    SyncedStoresFixture(const SyncedStoresFixture &) = delete;
    SyncedStoresFixture &operator=(const SyncedStoresFixture &) = delete;

    TempDataRoot root;
    FakeClock clock;
    FakeScheduler scheduler{clock};
};

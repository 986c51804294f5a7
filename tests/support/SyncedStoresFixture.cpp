/*
 * Resets the shared cloud defaults, cloud store and settings store before the members' destructors
 * remove the folder and scheduler.
 */
#include "support/SyncedStoresFixture.h"

#include "foundation/QSCloudDefaults.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/SettingsStore.h"

SyncedStoresFixture::~SyncedStoresFixture()
{
    QSCloudDefaults::resetForTesting();
    CloudKeyValueStore::resetDefaultForTesting();
    SettingsStore::resetSharedForTesting();
}

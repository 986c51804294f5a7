/*
 * Keeps the installed implementation in a file-level pointer it does not own.
 */
#include "player/PlayerAds.h"

namespace {
PlayerAds *installed = nullptr;
}

PlayerAds *PlayerAds::current()
{
    return installed;
}

void PlayerAds::install(PlayerAds *ads)
{
    installed = ads;
}

#include "player/PlayerHost.h"

namespace {
PlayerHost *installed = nullptr;
}

PlayerHost *PlayerHost::current()
{
    return installed;
}

void PlayerHost::install(PlayerHost *host)
{
    installed = host;
}

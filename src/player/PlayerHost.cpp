/*
 * Holds the installed shell in a file-level pointer. It also gives the defaults used when a shell
 * does not override: log a warning, or answer null.
 */
#include "player/PlayerHost.h"

#include <QtGlobal>

namespace {
PlayerHost *installed = nullptr;
}

void PlayerHost::showMovieSettingsViewController(Screen *settings)
{
    Q_UNUSED(settings)
    qWarning("no drawer root to show the player's settings");
}

Screen *PlayerHost::settingsDrawerFor(BaseMovieAdaptor *adaptor)
{
    Q_UNUSED(adaptor)
    return nullptr;
}

PlayerHost *PlayerHost::current()
{
    return installed;
}

void PlayerHost::install(PlayerHost *host)
{
    installed = host;
}

#pragma once

#include "platform/LazyLibrary.h"

// libvlc, opened when the player first calls one of its functions: nothing of VLC is loaded until
// a movie plays with it. VlcLibrary.cpp defines the libvlc functions the player calls.
class VlcLibrary final
{
public:
    static LazyLibrary &library();
};

#pragma once

#include "platform/LazyLibrary.h"

// GLib's object system, opened when its first function is called: only the playback engine and the
// Secret Service client use GLib objects, and neither runs before the first window shows where
// there is no session bus. GObjectLibrary.cpp defines the object functions the program calls.
class GObjectLibrary final
{
public:
    static LazyLibrary &library();
};

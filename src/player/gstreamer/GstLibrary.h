#pragma once

#include "platform/LazyLibrary.h"

// GStreamer with its app and video libraries, opened when the player first calls one of their
// functions: nothing of GStreamer is loaded until a movie plays with it. GstLibrary.cpp defines the
// GStreamer functions the player calls.
class GstLibrary final
{
public:
    static LazyLibrary &library();
};

#pragma once

#include "platform/LazyLibrary.h"

typedef struct _GCancellable GCancellable;

// libsecret, with GLib's I/O library and what it brings in, opened when the keychain first asks the
// Secret Service: a session without a session bus never loads it. SecretLibrary.cpp defines the
// libsecret functions the keychain calls.
class SecretLibrary final
{
public:
    static LazyLibrary &library();

    // GIO's cancellables, found through libsecret (which brings GIO in) under names of our own, so
    // that no other user of GIO in the program is routed through here. Null without the library.
    static GCancellable *newCancellable();
    static void cancel(GCancellable *cancellable);
};

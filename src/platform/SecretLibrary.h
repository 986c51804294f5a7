#pragma once

#include "platform/LazyLibrary.h"

// libsecret, with GLib's I/O library and what it brings in, opened when the keychain first asks the
// Secret Service: a session without a session bus never loads it. SecretLibrary.cpp defines the
// libsecret functions the keychain calls.
class SecretLibrary final
{
public:
    static LazyLibrary &library();
};

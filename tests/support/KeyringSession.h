#pragma once

// Which Secret Service a test process sees. Under tests/support/with-keyring.sh with
// REELCAST_KEYRING_TEST=1: the private, unlocked gnome-keyring on the wrapper's own session bus.
// Otherwise none at all: the session bus is pointed at an address where nothing listens, so a
// test never reaches the user's own keyring. Call before anything talks to D-Bus.
class KeyringSession
{
public:
    // Answers whether the private keyring is expected to answer.
    static bool prepare();
};

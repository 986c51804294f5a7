#pragma once

// The application delegate. For now it holds the class-level set-up that runs before launch:
// the registered default settings and the gesture table.
class AppController
{
public:
    // Registers the standard and synced defaults, then stores the default gesture table when
    // the synced store holds none. Runs before anything reads a setting.
    static void initialize();
};

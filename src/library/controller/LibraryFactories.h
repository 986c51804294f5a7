#pragma once

// Makes the remotes' movies RemoteMovie objects and their folder pages Directory pages. Call
// install() once at start-up, before any remote is made; uninstall() is for tests.
class LibraryFactories
{
public:
    static void install();
    static void uninstall();
};

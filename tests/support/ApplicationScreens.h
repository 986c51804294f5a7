#pragma once

// The screens an application launched in a test process made: they live for the process, so a test
// that launched one takes them down while Qt still runs (after the application object itself).
class ApplicationScreens final
{
public:
    // The players before the stack that showed them, the movie list before the stack whose bar
    // holds its title, then the drawer root, the key window and the library behind the lists.
    static void takeDown();
};

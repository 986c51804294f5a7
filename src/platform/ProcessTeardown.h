#pragma once

// Takes down the process-wide objects that hold timers, threads, watchers or servers, newest
// first, while the application object and everything they call into still exist.
//
// Static destruction runs in no order we control across files: a singleton left to it may call
// the scheduler, the logger or Qt after they have gone. So such a singleton keeps itself in
// storage that static destruction does not touch and adds its take-down here when it is made.
// The list runs when the application object is destroyed (a Qt post routine, before QApplication
// deletes anything of its own), so every program with its application on main's stack (the
// program, the tests, the benchmarks) takes them down before main returns. A program that ends
// by exit() without destroying its application (a fuzz target) calls run() itself.
class ProcessTeardown final
{
public:
    using TakeDown = void (*)();

    // Adds a take-down (a singleton's drop of its instance), or moves it last when it is listed
    // already; it must do nothing when there is nothing to drop. Callable from any thread.
    static void add(TakeDown takeDown);
    // Runs every take-down, newest first, each once, including any added while running. Main
    // thread only; safe to call again.
    static void run();
    // How many take-downs are waiting.
    static int pending();

    ProcessTeardown() = delete;
};

#pragma once

#include <functional>

// The main thread is the GUI thread; its event loop is "the main run loop".
bool isMainThread();
// Queues fn on the main thread; returns at once, from any thread.
void runOnMain(std::function<void()> fn);
// Runs fn on the main thread and returns when it has run: inline when already on the main thread.
void runOnMainAndWait(const std::function<void()> &fn);

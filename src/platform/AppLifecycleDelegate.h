#pragma once

// Receives the application's life-cycle changes, as the phone platform's application delegate
// does. Main thread.
class AppLifecycleDelegate
{
public:
    virtual ~AppLifecycleDelegate() = default;
    virtual void willResignActive() = 0;
    virtual void didEnterBackground() = 0;
    virtual void willEnterForeground() = 0;
    virtual void didBecomeActive() = 0;
    virtual void willTerminate() = 0;
};

#pragma once

#include <QString>
#include <functional>

// The platform's background time for offline copies: the minimum background-fetch interval and
// named background tasks with an expiry handler. A desktop process is never suspended, so the
// application installs none and the movie controller then skips this bookkeeping; tests install
// a recording one. Main thread only.
class BackgroundServices
{
public:
    using TaskId = quint64;
    static constexpr TaskId InvalidTask = 0;
    // The interval that turns background fetch off.
    static constexpr double FetchIntervalNever = -1;

    // What a background fetch reports when it ends.
    enum class FetchResult { NewData, NoData, Failed };

    virtual ~BackgroundServices() = default;

    // The shortest interval the platform allows.
    virtual double minimumFetchInterval() const = 0;
    virtual void setMinimumBackgroundFetchInterval(double seconds) = 0;
    // Background time under the name; the expiry handler runs on the main thread when it runs out.
    virtual TaskId beginBackgroundTask(const QString &name, std::function<void()> expirationHandler) = 0;
    virtual void endBackgroundTask(TaskId task) = 0;

    // Null when none is installed.
    static BackgroundServices *current();
    static void install(BackgroundServices *services); // nullptr uninstalls
};

#pragma once

#include "foundation/NSTimerQSBlockTimer.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>

class WeakTimerTarget;

// A timer that does not keep its target alive: each firing calls the selector with the weak
// timer while the target lives, and does nothing once it has gone. The holder of the weak timer
// keeps it running; releasing it invalidates it. Runs on the main thread; invalidation always
// happens there and waits for it.
class QSWeakTimer
{
public:
    // Called with the firing weak timer; it may release the timer.
    using Selector = std::function<void(QSWeakTimer &timer)>;

    static std::unique_ptr<QSWeakTimer> scheduledTimerWithTimeInterval(double seconds, QObject *target,
                                                                       Selector selector,
                                                                       const QVariant &userInfo, bool repeats);

    QSWeakTimer();
    // Releasing the weak timer invalidates it.
    ~QSWeakTimer();
    QSWeakTimer(const QSWeakTimer &) = delete;
    QSWeakTimer &operator=(const QSWeakTimer &) = delete;

    // Starts the timer, replacing a running one.
    void scheduleTimerWithTimeInterval(double seconds, QObject *target, Selector selector,
                                       const QVariant &userInfo, bool repeats);
    void fired();
    void invalidate();

    QVariant userInfo() const { return userInfo_; }
    QObject *target() const { return realTargetRef_.data(); }
    bool isValid() const;

private:
    QVariant userInfo_;
    std::shared_ptr<NSTimerQSBlockTimer> timer_;
    QPointer<QObject> realTargetRef_;
    Selector selector_;
    std::shared_ptr<WeakTimerTarget> armsLengthTarget_;
};

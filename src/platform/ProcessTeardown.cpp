#include "platform/ProcessTeardown.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>

namespace {

// Plain storage: never destroyed, so a late add at exit finds it.
QMutex *lock()
{
    static auto *mutex = new QMutex;
    return mutex;
}

QList<ProcessTeardown::TakeDown> *takeDowns()
{
    static auto *list = new QList<ProcessTeardown::TakeDown>;
    return list;
}

// Whether the current application object will run the list when it goes.
bool hooked = false;

void runFromApplication()
{
    {
        QMutexLocker locker(lock());
        hooked = false;
    }
    ProcessTeardown::run();
}

} // namespace

void ProcessTeardown::add(TakeDown takeDown)
{
    QMutexLocker locker(lock());
    // A singleton made again after a reset counts as new.
    takeDowns()->removeAll(takeDown);
    takeDowns()->append(takeDown);
    if (!hooked) {
        hooked = true;
        qAddPostRoutine(runFromApplication);
    }
}

void ProcessTeardown::run()
{
    for (;;) {
        TakeDown next = nullptr;
        {
            QMutexLocker locker(lock());
            if (takeDowns()->isEmpty())
                return;
            next = takeDowns()->takeLast();
        }
        // Without the lock: a take-down may make or drop other singletons.
        next();
    }
}

int ProcessTeardown::pending()
{
    QMutexLocker locker(lock());
    return int(takeDowns()->size());
}

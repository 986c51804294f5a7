#include "foundation/UIApplicationQSOpenUriManager.h"

#include "foundation/QSOpenUriManager.h"
#include "platform/LastTouchSource.h"
#include "platform/UserInitiatedScope.h"

namespace UIApplicationQSOpenUriManager {

namespace {
constexpr double touchWindowSeconds = 1.0;
}

bool actionWasUserInitiated()
{
    const LastTouchSource *window = LastTouchSource::current();
    // Before the first touch the window's 0 would read as a fresh touch: nothing the user did.
    if (window && window->hasTouched() && window->timeSinceLastTouch() < touchWindowSeconds)
        return true;
    return UserInitiatedScope::isActive();
}

int logLevel()
{
    return QSOpenUriManager::logLevel();
}

void setLogLevel(int level)
{
    QSOpenUriManager::setLogLevel(level);
}

} // namespace UIApplicationQSOpenUriManager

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
    if (window && window->timeSinceLastTouch() < touchWindowSeconds)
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

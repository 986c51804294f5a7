/*
 * Both calls hand the URL to QSOpenUriManager and return its answer unchanged.
 */
#include "foundation/UIApplicationQSExtension.h"

#include "foundation/QSOpenUriManager.h"

namespace UIApplicationQSExtension {

bool extensionOpenURL(const QUrl &url)
{
    return QSOpenUriManager::openURL(url);
}

bool extensionCanOpenURL(const QUrl &url)
{
    return QSOpenUriManager::canOpenURL(url);
}

} // namespace UIApplicationQSExtension

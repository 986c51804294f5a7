#pragma once

#include <QUrl>

// Opens on the application's behalf; both go through the outgoing-URL guard.
namespace UIApplicationQSExtension {

bool extensionOpenURL(const QUrl &url);
bool extensionCanOpenURL(const QUrl &url);

} // namespace UIApplicationQSExtension

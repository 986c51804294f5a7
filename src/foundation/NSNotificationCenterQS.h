#pragma once

#include "platform/NotificationCenter.h"

// Main-thread posting and owned closure observers over the default notification centre.
// A post made on the main thread is delivered at once; one made elsewhere is handed to the main
// thread and dropped when its sender has gone meanwhile.
namespace NSNotificationCenterQS {

void addObserver(QObject *observer, const QString &name, NotificationCenter::Callback callback);
void removeObserver(QObject *observer);
void removeObserverOnMainThread(QObject *observer);
void postNotificationName(const QString &name, QObject *sender, const QVariantMap &userInfo = {});
NotificationCenter::Token addObserverForName(const QString &name, NotificationCenter::Callback block);
void addObserverOwnedBy(QObject *owner, const QString &name, NotificationCenter::Callback block);

} // namespace NSNotificationCenterQS

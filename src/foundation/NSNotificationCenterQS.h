#pragma once

#include "platform/NotificationCenter.h"

// Main-thread posting and owned closure observers over the default notification centre.
// A post made on the main thread is delivered at once; one made elsewhere is handed to the main
// thread and dropped when its sender has gone meanwhile. The user-info travels by value, so it
// cannot go away before delivery.
namespace NSNotificationCenterQS {

// Registers observer's callback for name from any sender; it ends when the observer is removed
// or destroyed.
void addObserver(QObject *observer, const QString &name, NotificationCenter::Callback callback);
// Removes the observer's registrations, then every closure observer it owns. Repeating it is harmless.
void removeObserver(QObject *observer);
// The same two removals, each run on the main thread; waits until both are done. Must not be
// called from work the main thread is waiting on.
void removeObserverOnMainThread(QObject *observer);
void postNotificationName(const QString &name, QObject *sender, const QVariantMap &userInfo = {});
// A closure observer run on the main thread; the caller keeps the token and removes it with
// NotificationCenter::defaultCenter().removeObserver(token).
NotificationCenter::Token addObserverForName(const QString &name, NotificationCenter::Callback block);
// As addObserverForName, the token kept by owner: removeObserver(owner) ends it, and so does the
// owner's destruction.
void addObserverOwnedBy(QObject *owner, const QString &name, NotificationCenter::Callback block);

// The owner's token list: appends token (the list is made on first use) ...
void addBlockObserver(NotificationCenter::Token token, QObject *owner);
// ... and removes every token of it from the centre.
void removeBlockObserversForObserver(QObject *owner);

} // namespace NSNotificationCenterQS

/*
 * Wraps the default NotificationCenter with main-thread posting and with closure observers tied to
 * an owner QObject. Tokens of owned closures go into an OwnedObserverList made as a direct child
 * of the owner. removeBlockObserversForObserver, or the owner's destruction, then removes them
 * from the centre. Posts from other threads are queued to the main thread, with the sender watched
 * by a QPointer.
 */
#include "foundation/NSNotificationCenterQS.h"

#include "platform/Logger.h"
#include "platform/MainThread.h"

#include <QList>
#include <QMutex>

QS_FIXED_LOGGING(NSNotificationCenterQS, 7)

namespace NSNotificationCenterQS::detail {

// The tokens of the closure observers registered on an owner's behalf. A child of the owner, so
// the owner's destruction ends them too: a closure that refers to its owner is never called
// after the owner has gone.
class OwnedObserverList final : public QObject
{
    Q_OBJECT
public:
    ~OwnedObserverList() override { removeAll(); }

    void append(NotificationCenter::Token token)
    {
        QMutexLocker locker(&lock_);
        tokens_.append(token);
    }

    void removeAll()
    {
        QList<NotificationCenter::Token> taken;
        {
            QMutexLocker locker(&lock_);
            // Tokens are taken out under the lock and removed from the centre after it is
            // released, so the centre is never called with lock_ held. A second call finds nothing
            // left to remove.
            taken.swap(tokens_);
        }
        for (const NotificationCenter::Token token : std::as_const(taken))
            NotificationCenter::defaultCenter().removeObserver(token);
    }

private:
    QMutex lock_;
    QList<NotificationCenter::Token> tokens_;
};

} // namespace NSNotificationCenterQS::detail

namespace NSNotificationCenterQS {

namespace {

using detail::OwnedObserverList;

OwnedObserverList *observerList(QObject *owner, bool create)
{
    // One lock for all owners makes find-or-create a single step, so two threads cannot each
    // attach a list to the same owner.
    static QMutex creationLock;
    QMutexLocker locker(&creationLock);
    auto *list = owner->findChild<OwnedObserverList *>(QString(), Qt::FindDirectChildrenOnly);
    if (list || !create)
        return list;
    list = new OwnedObserverList;
    // Moved first because Qt refuses to set a parent that lives in another thread.
    if (list->thread() != owner->thread())
        list->moveToThread(owner->thread());
    list->setParent(owner);
    return list;
}

} // namespace

void addObserver(QObject *observer, const QString &name, NotificationCenter::Callback callback)
{
    NotificationCenter::defaultCenter().addObserver(observer, name, std::move(callback));
}

void removeObserver(QObject *observer)
{
    NotificationCenter::defaultCenter().removeObserver(observer);
    // The observer's own registrations go first, then the closures it owns.
    removeBlockObserversForObserver(observer);
}

void removeObserverOnMainThread(QObject *observer)
{
    runOnMainAndWait([observer] { NotificationCenter::defaultCenter().removeObserver(observer); });
    runOnMainAndWait([observer] { removeBlockObserversForObserver(observer); });
}

void postNotificationName(const QString &name, QObject *sender, const QVariantMap &userInfo)
{
    if (isMainThread()) {
        NotificationCenter::defaultCenter().post(name, sender, userInfo);
        return;
    }
    if (!sender)
        QSLogError("DangerousNotification - deferring, but without a sender object: %@", name);
    QSLogInfo("deferring notification %@ to main thread", name);
    // Kept separately because a null QPointer cannot tell a post that never had a sender from one
    // whose sender was destroyed before delivery.
    const bool hasSender = sender != nullptr;
    runOnMain([name, guard = QPointer<QObject>(sender), hasSender, userInfo] {
        if (hasSender && guard.isNull())
            return; // the sender has gone: the post is dropped
        NotificationCenter::defaultCenter().post(name, guard.data(), userInfo);
    });
}

NotificationCenter::Token addObserverForName(const QString &name, NotificationCenter::Callback block)
{
    return NotificationCenter::defaultCenter().addObserverForName(name, nullptr, std::move(block));
}

void addObserverOwnedBy(QObject *owner, const QString &name, NotificationCenter::Callback block)
{
    if (!owner)
        return;
    addBlockObserver(addObserverForName(name, std::move(block)), owner);
}

void addBlockObserver(NotificationCenter::Token token, QObject *owner)
{
    if (!owner)
        return;
    observerList(owner, true)->append(token);
}

void removeBlockObserversForObserver(QObject *owner)
{
    if (!owner)
        return;
    if (OwnedObserverList *list = observerList(owner, false))
        list->removeAll();
}

} // namespace NSNotificationCenterQS

#include "NSNotificationCenterQS.moc"

#include "platform/NotificationCenter.h"

#include "platform/MainThread.h"

#include <QMutex>
#include <atomic>
#include <memory>
#include <vector>

namespace {

struct Registration
{
    NotificationCenter::Token token = 0; // 0: an observer object's registration
    QPointer<QObject> observer;
    QString name;
    QPointer<QObject> sender;
    bool filtersSender = false;
    NotificationCenter::Callback callback;
    std::atomic<bool> removed{false};

    // A registration whose observer or sender has been destroyed can never be delivered again.
    bool gone() const
    {
        return removed.load() || (token == 0 && observer.isNull()) || (filtersSender && sender.isNull());
    }

    bool matches(const Notification &notification) const
    {
        if (!name.isEmpty() && name != notification.name)
            return false;
        return !filtersSender || (!sender.isNull() && sender.data() == notification.object.data());
    }
};

using RegistrationPtr = std::shared_ptr<Registration>;

QMutex registrationsLock;
std::vector<RegistrationPtr> registrations; // in registration order
NotificationCenter::Token lastToken = 0;

// Registrations taken out are released by the caller after it lets go of the lock: a callback may
// hold the last reference to an object whose destructor removes observers too.
using Released = std::vector<RegistrationPtr>;

template <typename Pred>
void takeWhereLocked(Pred pred, Released &released)
{
    std::erase_if(registrations, [&](const RegistrationPtr &r) {
        if (!pred(*r))
            return false;
        r->removed = true;
        released.push_back(r);
        return true;
    });
}

// Callers hold registrationsLock.
void dropGoneLocked(Released &released)
{
    takeWhereLocked([](const Registration &r) { return r.gone(); }, released);
}

template <typename Pred>
void removeWhere(Pred pred)
{
    Released released; // outlives the lock
    QMutexLocker locker(&registrationsLock);
    takeWhereLocked(pred, released);
}

} // namespace

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(QObject *observer, const QString &name, Callback callback, QObject *sender)
{
    if (!observer || !callback)
        return;
    auto r = std::make_shared<Registration>();
    r->observer = observer;
    r->name = name;
    r->sender = sender;
    r->filtersSender = sender != nullptr;
    r->callback = std::move(callback);
    Released released;
    QMutexLocker locker(&registrationsLock);
    dropGoneLocked(released);
    registrations.push_back(std::move(r));
}

NotificationCenter::Token NotificationCenter::addObserverForName(const QString &name, QObject *sender,
                                                                 Callback callback)
{
    auto r = std::make_shared<Registration>();
    r->name = name;
    r->sender = sender;
    r->filtersSender = sender != nullptr;
    r->callback = std::move(callback);
    Released released;
    QMutexLocker locker(&registrationsLock);
    dropGoneLocked(released);
    r->token = ++lastToken;
    const Token token = r->token;
    if (r->callback)
        registrations.push_back(std::move(r));
    return token;
}

void NotificationCenter::removeObserver(QObject *observer)
{
    if (!observer)
        return;
    removeWhere([observer](const Registration &r) { return r.token == 0 && r.observer.data() == observer; });
}

void NotificationCenter::removeObserver(Token token)
{
    if (token == 0)
        return;
    removeWhere([token](const Registration &r) { return r.token == token; });
}

void NotificationCenter::post(const Notification &notification)
{
    std::vector<RegistrationPtr> snapshot;
    Released released;
    {
        QMutexLocker locker(&registrationsLock);
        dropGoneLocked(released);
        snapshot = registrations;
    }
    released.clear();
    const bool onMain = isMainThread();
    for (const RegistrationPtr &r : snapshot) {
        if (r->gone() || !r->matches(notification))
            continue;
        if (r->token != 0 && !onMain) {
            runOnMain([r, notification] {
                if (!r->removed)
                    r->callback(notification);
            });
            continue;
        }
        r->callback(notification);
    }
}

void NotificationCenter::post(const QString &name, QObject *sender, const QVariantMap &userInfo)
{
    post(Notification{name, QPointer<QObject>(sender), userInfo});
}

void NotificationCenter::reset()
{
    removeWhere([](const Registration &) { return true; });
}

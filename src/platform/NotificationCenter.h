#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>

struct Notification
{
    QString name;
    QPointer<QObject> object; // the sender, may be null
    QVariantMap userInfo;     // empty means none
};

// The process's default notification centre (the platform's). Delivery is synchronous on the
// posting thread; the main-thread rule of the foundation's posting extension sits on top of it.
// Registration and removal are thread-safe and may happen during a delivery: a registration
// removed meanwhile is skipped, one added meanwhile waits for the next post.
class NotificationCenter
{
public:
    using Callback = std::function<void(const Notification &)>;
    using Token = quint64;

    static NotificationCenter &defaultCenter();

    // An observer object's registration for name (empty: every name) from sender (null: any).
    // The registration ends when the observer is destroyed or removed; a destroyed observer's
    // callback is never called again.
    void addObserver(QObject *observer, const QString &name, Callback callback, QObject *sender = nullptr);
    // A closure observer; it runs on the main thread (queued there when posted elsewhere).
    // Tokens are never reused.
    Token addObserverForName(const QString &name, QObject *sender, Callback callback);

    void removeObserver(QObject *observer);
    void removeObserver(Token token);

    void post(const Notification &notification);
    void post(const QString &name, QObject *sender = nullptr, const QVariantMap &userInfo = {});

    // Test-only: drops every registration.
    void reset();

private:
    NotificationCenter() = default;
};

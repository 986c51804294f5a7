#pragma once

#include <QMutex>
#include <utility>

// A value that several threads read and write, behind a lock of its own. Every access goes
// through the lock, so the fields of a struct held here are always read and written together:
// two fields read in one with() always agree. Results are copies; nothing refers into the value
// once the lock is released.
template <typename T>
class Guarded
{
public:
    Guarded() = default;
    explicit Guarded(T value)
        : value_(std::move(value))
    {
    }
    Guarded(const Guarded &) = delete;
    Guarded &operator=(const Guarded &) = delete;

    // Runs fn on the value with the lock held and answers what fn answers (as a copy). fn must
    // not reach this object again: the lock is not recursive.
    template <typename Fn>
    auto with(Fn &&fn)
    {
        QMutexLocker locker(&mutex_);
        return std::forward<Fn>(fn)(value_);
    }
    template <typename Fn>
    auto with(Fn &&fn) const
    {
        QMutexLocker locker(&mutex_);
        return std::forward<Fn>(fn)(std::as_const(value_));
    }

    // A copy of the whole value.
    T get() const
    {
        QMutexLocker locker(&mutex_);
        return value_;
    }
    // A copy of one field.
    template <typename M>
    M get(M T::*field) const
    {
        QMutexLocker locker(&mutex_);
        return value_.*field;
    }

    void set(T value)
    {
        QMutexLocker locker(&mutex_);
        value_ = std::move(value);
    }
    template <typename M, typename V>
    void set(M T::*field, V &&value)
    {
        QMutexLocker locker(&mutex_);
        value_.*field = std::forward<V>(value);
    }

private:
    mutable QMutex mutex_;
    T value_{};
};

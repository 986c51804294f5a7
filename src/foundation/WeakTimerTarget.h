#pragma once

class QSWeakTimer;

// What the running timer holds instead of the weak timer: it forwards each firing to its owner
// while it has one. Touched on the main thread only.
class WeakTimerTarget
{
public:
    QSWeakTimer *owner() const { return owner_; }
    void setOwner(QSWeakTimer *owner) { owner_ = owner; }

    void fired();

private:
    QSWeakTimer *owner_ = nullptr; // not owned
};

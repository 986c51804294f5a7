#pragma once

#include <QMutex>

class QSRotatingVCRotationDelegate;

// Holds the class-wide rotation delegate of QSRotatingVC. Made once, safely against concurrent
// first calls; the delegate itself is read and written under a lock.
class QSRotatingVCProxySingleton
{
public:
    static QSRotatingVCProxySingleton &sharedInstance();

    // Not owned; null for none.
    QSRotatingVCRotationDelegate *rotationDelegate() const;
    void setRotationDelegate(QSRotatingVCRotationDelegate *delegate);

    static void setClassRotationDelegate(QSRotatingVCRotationDelegate *delegate);
    static QSRotatingVCRotationDelegate *classRotationDelegate();

private:
    QSRotatingVCProxySingleton() = default;

    mutable QMutex lock_;
    QSRotatingVCRotationDelegate *delegate_ = nullptr;
};

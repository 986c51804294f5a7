#include "screens/shell/QSRotatingVCProxySingleton.h"

QSRotatingVCProxySingleton &QSRotatingVCProxySingleton::sharedInstance()
{
    static QSRotatingVCProxySingleton proxy;
    return proxy;
}

QSRotatingVCRotationDelegate *QSRotatingVCProxySingleton::rotationDelegate() const
{
    QMutexLocker locker(&lock_);
    return delegate_;
}

void QSRotatingVCProxySingleton::setRotationDelegate(QSRotatingVCRotationDelegate *delegate)
{
    QMutexLocker locker(&lock_);
    delegate_ = delegate;
}

void QSRotatingVCProxySingleton::setClassRotationDelegate(QSRotatingVCRotationDelegate *delegate)
{
    sharedInstance().setRotationDelegate(delegate);
}

QSRotatingVCRotationDelegate *QSRotatingVCProxySingleton::classRotationDelegate()
{
    return sharedInstance().rotationDelegate();
}

/*
 * Keeps the single proxy in a function-local static that is made on the first call; the static
 * setter and getter forward to it, so callers need no instance.
 */
#include "screens/shell/QSRotatingVCProxySingleton.h"

QSRotatingVCProxySingleton &QSRotatingVCProxySingleton::sharedInstance()
{
    static QSRotatingVCProxySingleton proxy;
    return proxy;
}

void QSRotatingVCProxySingleton::setClassRotationDelegate(QSRotatingVCRotationDelegate *delegate)
{
    sharedInstance().setRotationDelegate(delegate);
}

QSRotatingVCRotationDelegate *QSRotatingVCProxySingleton::classRotationDelegate()
{
    return sharedInstance().rotationDelegate();
}

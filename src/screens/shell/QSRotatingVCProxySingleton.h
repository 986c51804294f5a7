#pragma once

class QSRotatingVCRotationDelegate;

// Holds the class-wide rotation delegate of QSRotatingVC. Main thread only: the rotating screens
// and their delegate live there.
class QSRotatingVCProxySingleton
{
public:
    static QSRotatingVCProxySingleton &sharedInstance();

    // Not owned; null for none.
    QSRotatingVCRotationDelegate *rotationDelegate() const { return delegate_; }
    void setRotationDelegate(QSRotatingVCRotationDelegate *delegate) { delegate_ = delegate; }

    static void setClassRotationDelegate(QSRotatingVCRotationDelegate *delegate);
    static QSRotatingVCRotationDelegate *classRotationDelegate();

private:
    QSRotatingVCProxySingleton() = default;

    QSRotatingVCRotationDelegate *delegate_ = nullptr;
};

#include "platform/DeviceProfile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

namespace {
constexpr int tabletShorterSide = 768;

QScreen *primaryScreen()
{
    // Without a GUI application there is no screen to ask.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                          : nullptr;
}
} // namespace

DeviceProfile &DeviceProfile::sharedInstance()
{
    static DeviceProfile profile;
    return profile;
}

DeviceProfile::Idiom DeviceProfile::idiomForSize(const QSize &size)
{
    return qMin(size.width(), size.height()) >= tabletShorterSide ? Idiom::Tablet : Idiom::Phone;
}

DeviceProfile::Idiom DeviceProfile::idiom() const
{
    {
        QMutexLocker locker(&lock_);
        if (idiom_)
            return *idiom_;
        if (windowSize_ && !windowSize_->isEmpty())
            return idiomForSize(*windowSize_);
    }
    return idiomForSize(screenSize());
}

QSize DeviceProfile::windowSize() const
{
    QMutexLocker locker(&lock_);
    return windowSize_.value_or(QSize());
}

void DeviceProfile::setWindowSize(const QSize &size)
{
    QMutexLocker locker(&lock_);
    windowSize_ = size;
}

void DeviceProfile::setIdiom(Idiom idiom)
{
    QMutexLocker locker(&lock_);
    idiom_ = idiom;
}

QSize DeviceProfile::screenSize() const
{
    {
        QMutexLocker locker(&lock_);
        if (screenSize_)
            return *screenSize_;
    }
    const QScreen *screen = primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

void DeviceProfile::setScreenSize(const QSize &size)
{
    QMutexLocker locker(&lock_);
    screenSize_ = size;
}

double DeviceProfile::screenScale() const
{
    {
        QMutexLocker locker(&lock_);
        if (screenScale_)
            return *screenScale_;
    }
    const QScreen *screen = primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

void DeviceProfile::setScreenScale(double scale)
{
    QMutexLocker locker(&lock_);
    screenScale_ = scale;
}

QString DeviceProfile::model() const
{
    QMutexLocker locker(&lock_);
    return model_ ? *model_ : QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::currentCpuArchitecture();
}

void DeviceProfile::setModel(const QString &model)
{
    QMutexLocker locker(&lock_);
    model_ = model;
}

QString DeviceProfile::systemVersion() const
{
    QMutexLocker locker(&lock_);
    return systemVersion_ ? *systemVersion_ : QSysInfo::prettyProductName();
}

void DeviceProfile::setSystemVersion(const QString &version)
{
    QMutexLocker locker(&lock_);
    systemVersion_ = version;
}

int DeviceProfile::deviceOrientation() const
{
    QMutexLocker locker(&lock_);
    return deviceOrientation_;
}

void DeviceProfile::setDeviceOrientation(int orientation)
{
    QMutexLocker locker(&lock_);
    deviceOrientation_ = orientation;
}

int DeviceProfile::forcedOrientation() const
{
    QMutexLocker locker(&lock_);
    return forcedOrientation_;
}

void DeviceProfile::setForcedOrientation(int orientation)
{
    QMutexLocker locker(&lock_);
    forcedOrientation_ = orientation;
}

int DeviceProfile::orientation() const
{
    QMutexLocker locker(&lock_);
    return forcedOrientation_ != OrientationUnknown ? forcedOrientation_ : deviceOrientation_;
}

int DeviceProfile::interfaceOrientation() const
{
    QMutexLocker locker(&lock_);
    return interfaceOrientation_;
}

void DeviceProfile::attemptRotationToDeviceOrientation()
{
    const int target = orientation();
    QMutexLocker locker(&lock_);
    if (target >= OrientationPortrait && target <= OrientationLandscapeRight)
        interfaceOrientation_ = target;
}

void DeviceProfile::resetForTesting()
{
    DeviceProfile &self = sharedInstance();
    QMutexLocker locker(&self.lock_);
    self.idiom_.reset();
    self.screenSize_.reset();
    self.windowSize_.reset();
    self.screenScale_.reset();
    self.model_.reset();
    self.systemVersion_.reset();
    self.deviceOrientation_ = OrientationUnknown;
    self.forcedOrientation_ = OrientationUnknown;
    self.interfaceOrientation_ = OrientationPortrait;
}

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
    if (idiom_)
        return *idiom_;
    if (windowSize_ && !windowSize_->isEmpty())
        return idiomForSize(*windowSize_);
    return idiomForSize(screenSize());
}

QSize DeviceProfile::windowSize() const
{
    return windowSize_.value_or(QSize());
}

void DeviceProfile::setWindowSize(const QSize &size)
{
    windowSize_ = size;
}

void DeviceProfile::setIdiom(Idiom idiom)
{
    idiom_ = idiom;
}

QSize DeviceProfile::screenSize() const
{
    if (screenSize_)
        return *screenSize_;
    const QScreen *screen = primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

void DeviceProfile::setScreenSize(const QSize &size)
{
    screenSize_ = size;
}

double DeviceProfile::screenScale() const
{
    if (screenScale_)
        return *screenScale_;
    const QScreen *screen = primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

void DeviceProfile::setScreenScale(double scale)
{
    screenScale_ = scale;
}

QString DeviceProfile::model() const
{
    return model_ ? *model_ : QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::currentCpuArchitecture();
}

void DeviceProfile::setModel(const QString &model)
{
    model_ = model;
}

QString DeviceProfile::systemVersion() const
{
    return systemVersion_ ? *systemVersion_ : QSysInfo::prettyProductName();
}

void DeviceProfile::setSystemVersion(const QString &version)
{
    systemVersion_ = version;
}

int DeviceProfile::deviceOrientation() const
{
    return deviceOrientation_;
}

void DeviceProfile::setDeviceOrientation(int orientation)
{
    deviceOrientation_ = orientation;
}

int DeviceProfile::forcedOrientation() const
{
    return forcedOrientation_;
}

void DeviceProfile::setForcedOrientation(int orientation)
{
    forcedOrientation_ = orientation;
}

int DeviceProfile::orientation() const
{
    return forcedOrientation_ != OrientationUnknown ? forcedOrientation_ : deviceOrientation_;
}

int DeviceProfile::interfaceOrientation() const
{
    return interfaceOrientation_;
}

void DeviceProfile::attemptRotationToDeviceOrientation()
{
    const int target = orientation();
    if (target >= OrientationPortrait && target <= OrientationLandscapeRight)
        interfaceOrientation_ = target;
}

void DeviceProfile::resetForTesting()
{
    sharedInstance() = DeviceProfile();
}

#include "platform/DeviceProfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

namespace {
constexpr int tabletShorterSide = 768;

// The enclosure types of the firmware's system tables (SMBIOS), as the kernel writes them: a
// decimal number. Anything else, a virtual machine's "Other" included, is a plain computer.
QString modelForChassisType(const QString &path)
{
    QFile file(path);
    // The file is one small number: what goes beyond a few bytes is no chassis type.
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.read(8).trimmed() : QByteArray();
    bool ok = false;
    const int type = text.toInt(&ok, 10);
    if (!ok)
        return QStringLiteral("Computer");
    switch (type) {
    case 3:  // desktop
    case 4:  // low-profile desktop
    case 5:  // pizza box
    case 6:  // mini tower
    case 7:  // tower
    case 13: // all in one
    case 15: // space-saving
    case 16: // lunch box
    case 24: // sealed-case PC
    case 35: // mini PC
    case 36: // stick PC
        return QStringLiteral("Desktop");
    case 8:  // portable
    case 9:  // laptop
    case 10: // notebook
    case 14: // sub notebook
    case 31: // convertible
    case 32: // detachable
        return QStringLiteral("Laptop");
    case 30:
        return QStringLiteral("Tablet");
    default:
        return QStringLiteral("Computer");
    }
}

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
    if (model_)
        return *model_;
    if (!chassisModel_)
        chassisModel_ = modelForChassisType(chassisTypeFile_);
    return *chassisModel_;
}

void DeviceProfile::setChassisTypeFile(const QString &path)
{
    chassisTypeFile_ = path;
    chassisModel_.reset();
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

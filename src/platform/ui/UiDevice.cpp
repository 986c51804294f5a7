#include "platform/ui/UiDevice.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace {

UiDevice::Idiom idiomFromEnvironment()
{
    return qEnvironmentVariable("REELCAST_DEVICE").compare(QLatin1String("pad"), Qt::CaseInsensitive) == 0
               ? UiDevice::Idiom::Pad
               : UiDevice::Idiom::Phone;
}

std::function<UiDevice::Idiom()> &source()
{
    static std::function<UiDevice::Idiom()> fn = idiomFromEnvironment;
    return fn;
}

} // namespace

UiDevice::Idiom UiDevice::idiom()
{
    return source()();
}

void UiDevice::setIdiomSource(std::function<Idiom()> fn)
{
    source() = fn ? std::move(fn) : std::function<Idiom()>(idiomFromEnvironment);
}

bool UiDevice::isLandscape()
{
    QWidget *window = QApplication::activeWindow();
    if (window)
        return window->width() > window->height();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen && screen->size().width() > screen->size().height();
}

double UiDevice::screenScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

/*
 * Keeps one process-wide brightness level and paints it as a black veil that grows more opaque as
 * the level falls.
 */
#include "player/overlay/DimmingLayer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
double &level()
{
    // A function-local static shared by every layer, starting at full brightness until a level is
    // set.
    static double brightness = 1.0;
    return brightness;
}
// At the lowest level the picture stays faintly visible, as a backlight at its minimum does.
constexpr double kDarkest = 0.85;
} // namespace

DimmingLayer::DimmingLayer(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

double DimmingLayer::brightness()
{
    return level();
}

void DimmingLayer::setBrightness(double brightness)
{
    // NaN or an infinity is ignored and the level stays as it was; finite values outside 0..1 are
    // clamped.
    if (!std::isfinite(brightness))
        return;
    level() = std::clamp(brightness, 0.0, 1.0);
    update();
}

void DimmingLayer::resetForTesting()
{
    level() = 1.0;
}

void DimmingLayer::paintEvent(QPaintEvent *)
{
    // Example: level 0.5 gives alpha 0.425, a fill of 108 out of 255; level 1 gives alpha 0, and
    // nothing is painted.
    const double alpha = (1.0 - level()) * kDarkest;
    if (alpha <= 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(alpha * 255))));
}

#pragma once

#include "player/ScreenBrightness.h"

#include <QWidget>

// The screen brightness as a software dimming layer over the picture: a desktop program may not
// set the monitor's backlight. The level is process-wide, like the screen's, so every player
// starts at the last one set. Passes every mouse and touch event through. Main thread only.
class DimmingLayer final : public QWidget, public ScreenBrightness
{
    Q_OBJECT
public:
    explicit DimmingLayer(QWidget *parent);

    double brightness() override;
    void setBrightness(double brightness) override;
    // Test-only: back to full brightness.
    static void resetForTesting();

protected:
    void paintEvent(QPaintEvent *event) override;
};

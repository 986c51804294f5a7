#pragma once

#include "platform/ui/GestureRecognizer.h"

#include "platform/Scheduler.h"

// Recognises a pinch from a touch pad's zoom gesture, or from Ctrl and the mouse wheel (each notch
// scales by 1.1, in or out); the wheel's pinch ends once the wheel has rested for 0.3 s (Scheduler
// time). scale() is the product since the pinch began.
class PinchGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    static constexpr double wheelStep = 1.1;
    static constexpr qint64 wheelRestMs = 300;

    explicit PinchGestureRecognizer(QWidget *view);
    ~PinchGestureRecognizer() override;

    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }

protected:
    bool handleEvent(QEvent *event) override;

private:
    void step(double factor, const QPointF &at);
    void end();

    double scale_ = 1.0;
    bool active_ = false;
    Scheduler::TaskId rest_ = 0;
};

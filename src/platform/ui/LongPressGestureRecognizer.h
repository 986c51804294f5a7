#pragma once

#include "platform/ui/GestureRecognizer.h"

#include "platform/Scheduler.h"

// Recognises a press held still (within 10 points) for the minimum duration, 0.5 s at first
// (Scheduler time): began then, changed as it moves, ended on release.
class LongPressGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit LongPressGestureRecognizer(QWidget *view);
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return minimum_; }
    void setMinimumPressDuration(double seconds) { minimum_ = seconds; }

protected:
    bool handleEvent(QEvent *event) override;

private:
    void reset();

    double minimum_ = 0.5;
    Scheduler::TaskId timer_ = 0;
    QPointF pressAt_;
    bool pressed_ = false;
    bool began_ = false;
};

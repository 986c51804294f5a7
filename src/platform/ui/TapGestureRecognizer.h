#pragma once

#include "platform/ui/GestureRecognizer.h"

// Recognises taps: presses released near where they began (within 10 points), the number of
// taps required in a row.
class TapGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit TapGestureRecognizer(QWidget *view);

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = qMax(1, taps); }

protected:
    bool handleEvent(QEvent *event) override;

private:
    int tapsRequired_ = 1;
    int taps_ = 0;
    QPointF pressAt_;
    bool pressed_ = false;
};

#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>

class QWidget;
class QMouseEvent;
class QTouchEvent;

// Recognises the player's gestures on one view and reports each as its gesture code (1 tap,
// 2 double tap, 3 and 4 two- and three-finger taps, 10-21 swipes): from touch events (finger
// count, distance, direction) and from their mouse equivalents (click = tap, double click =
// double tap, drag = one-finger swipe, Shift- and Ctrl-drag = two- and three-finger swipes, middle
// and right click = two- and three-finger taps). While a double tap is wanted a tap waits the
// platform's double-click interval for a second one. Main thread only.
class PlayerGestureRecogniser final : public QObject
{
    Q_OBJECT
public:
    // Moves shorter than this are taps, longer ones swipes once they pass kSwipeDistance.
    static constexpr double kTapSlop = 10;
    static constexpr double kSwipeDistance = 30;

    explicit PlayerGestureRecogniser(QWidget *view);
    ~PlayerGestureRecogniser() override;

    // A tap waits for a possible second tap only while this is on.
    void setWaitsForDoubleTap(bool waits);
    bool waitsForDoubleTap() const { return waitsForDoubleTap_; }
    // Asked with the start point (in the view) before a gesture counts; none means always.
    void setShouldBegin(std::function<bool(QPointF)> shouldBegin) { shouldBegin_ = std::move(shouldBegin); }

Q_SIGNALS:
    void recognised(int gesture);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleMouse(QMouseEvent *event);
    bool handleTouch(QTouchEvent *event);
    void begin(const QPointF &at, int fingers);
    void finish(const QPointF &at);
    void tapped(int fingers);
    void report(int gesture);

    QPointer<QWidget> view_;
    bool waitsForDoubleTap_ = false;
    std::function<bool(QPointF)> shouldBegin_;
    bool tracking_ = false;
    bool secondClick_ = false;
    QPointF start_;
    int fingers_ = 0;
    Scheduler::TaskId pendingTap_ = 0;
};

/*
 * Filters one view's mouse and touch events into gesture codes. begin records the start point and
 * finger count once the shouldBegin check passes, finish measures the move and turns it into a tap
 * or a swipe, tapped settles taps, and report emits recognised. tracking_ links begin to finish.
 * pendingTap_ is the single scheduled single-tap report, which a second tap or the destructor
 * cancels.
 */
#include "player/overlay/PlayerGestureRecogniser.h"

#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTouchEvent>
#include <QWidget>
#include <cmath>

PlayerGestureRecogniser::PlayerGestureRecogniser(QWidget *view)
    : QObject(view)
    , view_(view)
{
    // Without this attribute the view gets no touch events, so the filter would see only mouse
    // events.
    view->setAttribute(Qt::WA_AcceptTouchEvents);
    view->installEventFilter(this);
}

PlayerGestureRecogniser::~PlayerGestureRecogniser()
{
    // Drops a waiting single-tap report so it cannot fire once the recogniser is gone.
    Scheduler::current().cancel(pendingTap_);
    if (view_)
        view_->removeEventFilter(this);
}

void PlayerGestureRecogniser::setWaitsForDoubleTap(bool waits)
{
    waitsForDoubleTap_ = waits;
}

bool PlayerGestureRecogniser::eventFilter(QObject *watched, QEvent *event)
{
    // Events of other objects pass through untouched.
    if (watched != view_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        return handleMouse(static_cast<QMouseEvent *>(event));
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return handleTouch(static_cast<QTouchEvent *>(event));
    default:
        return false;
    }
}

bool PlayerGestureRecogniser::handleMouse(QMouseEvent *event)
{
    // Touch screens also send mouse events made from the touches: the touches already counted.
    if (event->source() != Qt::MouseEventNotSynthesized)
        return false;
    const QPointF at = event->position();
    if (event->type() != QEvent::MouseButtonRelease) {
        // Qt marks the second click of a double click with a double-click event, after or instead
        // of its press: either way the click that ends next is the second tap.
        if (event->type() == QEvent::MouseButtonDblClick && event->button() == Qt::LeftButton)
            secondClick_ = true;
        // A further press during a tracked gesture is swallowed and does not restart it, so the
        // start point and finger count stay those of the first press.
        if (tracking_)
            return true;
        // Left click is one finger, Shift-left two, Ctrl-left three; middle is two and right is
        // three. Any other button is not a gesture.
        int fingers = 1;
        if (event->button() == Qt::MiddleButton)
            fingers = 2;
        else if (event->button() == Qt::RightButton)
            fingers = 3;
        else if (event->button() != Qt::LeftButton)
            return false;
        else if (event->modifiers() & Qt::ControlModifier)
            fingers = 3;
        else if (event->modifiers() & Qt::ShiftModifier)
            fingers = 2;
        begin(at, fingers);
        // When shouldBegin refuses, the press is not consumed and reaches the view.
        return tracking_;
    }
    if (!tracking_)
        return false;
    // Middle and right clicks stand for taps only; their drags mean nothing.
    const bool tapOnly = event->button() != Qt::LeftButton;
    // A middle or right drag of 10 or more ends the gesture with no report but still consumes the
    // release.
    if (tapOnly && QLineF(start_, at).length() >= kTapSlop) {
        tracking_ = false;
        return true;
    }
    // A second click released within the slop reports a double tap at once and cancels the single
    // tap that the first click scheduled.
    if (secondClick_ && waitsForDoubleTap_ && QLineF(start_, at).length() < kTapSlop) {
        secondClick_ = false;
        tracking_ = false;
        Scheduler::current().cancel(pendingTap_);
        pendingTap_ = 0;
        report(2);
        return true;
    }
    // Any other release clears the mark so it cannot carry into a later click.
    secondClick_ = false;
    finish(at);
    return true;
}

bool PlayerGestureRecogniser::handleTouch(QTouchEvent *event)
{
    const QList<QEventPoint> &points = event->points();
    if (points.isEmpty())
        return false;
    // Every gesture is measured at the fingers' average point: two fingers at (0,0) and (20,0)
    // count as (10,0).
    QPointF centre;
    for (const QEventPoint &point : points)
        centre += point.position();
    centre /= qreal(points.size());
    switch (event->type()) {
    case QEvent::TouchBegin:
        begin(centre, int(points.size()));
        event->setAccepted(true);
        return true;
    case QEvent::TouchUpdate:
        // Fingers joining late still count; the swipe is measured from the first touch.
        if (tracking_)
            fingers_ = std::max(fingers_, int(points.size()));
        return true;
    case QEvent::TouchEnd:
        if (tracking_) {
            fingers_ = std::max(fingers_, int(points.size()));
            finish(centre);
        }
        return true;
    default:
        // TouchCancel drops the gesture without a report.
        tracking_ = false;
        return true;
    }
}

void PlayerGestureRecogniser::begin(const QPointF &at, int fingers)
{
    // With no predicate every gesture is tracked. A refused one still records its start, but with
    // tracking_ false finish never runs.
    tracking_ = !shouldBegin_ || shouldBegin_(at);
    start_ = at;
    fingers_ = fingers;
}

void PlayerGestureRecogniser::finish(const QPointF &at)
{
    tracking_ = false;
    const QPointF move = at - start_;
    const double distance = std::hypot(move.x(), move.y());
    // A move under 10 is a tap, from 10 up to 30 nothing, and 30 or more a swipe.
    if (distance < kTapSlop) {
        tapped(fingers_);
        return;
    }
    // Swipes with more than three fingers report nothing.
    if (distance < kSwipeDistance || fingers_ > 3)
        return;
    // 10 left, 11 right, 12 down, 13 up; two fingers add 4, three add 8.
    int gesture = 0;
    // Ties count as horizontal, and positive y is downwards. Two fingers up give 13 + 4 = 17,
    // three fingers right 11 + 8 = 19.
    if (std::abs(move.x()) >= std::abs(move.y()))
        gesture = move.x() < 0 ? 10 : 11;
    else
        gesture = move.y() > 0 ? 12 : 13;
    report(gesture + 4 * (fingers_ - 1));
}

void PlayerGestureRecogniser::tapped(int fingers)
{
    // Two- and three-finger taps report 3 and 4 at once. Taps with four or more fingers report
    // nothing.
    if (fingers == 2 || fingers == 3) {
        report(fingers + 1);
        return;
    }
    if (fingers != 1)
        return;
    if (!waitsForDoubleTap_) {
        report(1);
        return;
    }
    // A second one-finger tap inside the interval reports 2 instead of two separate 1s.
    if (pendingTap_ != 0) {
        Scheduler::current().cancel(pendingTap_);
        pendingTap_ = 0;
        report(2);
        return;
    }
    // The first tap is reported as 1 only if no second tap arrives within the platform's
    // double-click interval.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    pendingTap_ = Scheduler::current().schedule(interval, [this] {
        pendingTap_ = 0;
        report(1);
    }, this);
}

void PlayerGestureRecogniser::report(int gesture)
{
    Q_EMIT recognised(gesture);
}

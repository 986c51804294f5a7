#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <functional>

class QWidget;

// Every animated change of the UI layer goes through here. Frames are driven by the Scheduler and
// timed by the Clock, so tests can step through an animation; setEnabled(false) turns every
// animation into an immediate change whose completion still runs, on the next turn of the loop.
// Main thread only.
class Animations
{
public:
    using AnimationId = quint64;
    // finished is false when the animation was cancelled or its context went away.
    using Completion = std::function<void(bool finished)>;
    using Apply = std::function<void(const QVariant &value)>;

    static constexpr qint64 frameMs = 16;
    // The platform's usual duration of a standard transition.
    static constexpr double standardDuration = 0.3;

    static bool enabled();
    static void setEnabled(bool enabled);

    // Moves a value (qreal, int, QPoint(F), QSize(F), QRect(F) or QColor) from `from` to `to` over
    // `seconds`, giving apply() each step. A zero duration, or animations turned off, applies `to`
    // at once and queues the completion. The animation stops (completion with false) when context
    // is destroyed; apply and completion are not called after that.
    static AnimationId animate(QObject *context, const QVariant &from, const QVariant &to, double seconds,
                               Apply apply, Completion completion = {},
                               const QEasingCurve &curve = QEasingCurve::InOutQuad);
    // Animates a widget's geometry (its frame in its parent).
    static AnimationId animateFrame(QWidget *widget, const QRect &target, double seconds,
                                    Completion completion = {},
                                    const QEasingCurve &curve = QEasingCurve::InOutQuad);
    // Stops an animation where it is; its completion runs with false. Unknown ids are ignored.
    static void cancel(AnimationId id);
    static bool isRunning(AnimationId id);
    // Queues fn for the next turn of the main loop (completions of immediate changes use it).
    static void nextTurn(QObject *context, std::function<void()> fn);
};

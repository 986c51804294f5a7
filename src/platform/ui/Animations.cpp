/*
 * Keeps a table of running animations keyed by id. animate() adds an entry and schedules a
 * repeating tick. Each tick eases the elapsed fraction, interpolates between the values and passes
 * the result to apply. finish() takes the entry out, stops its tick, then applies the end value
 * and runs the completion, unless the entry's context has been destroyed. When animations are off
 * or the duration rounds to zero, `to` is applied at once and a finish is queued for the next
 * turn, so isRunning() stays true until the completion runs.
 */
#include "platform/ui/Animations.h"

#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <QColor>
#include <QHash>
#include <QLineF>
#include <QPointer>
#include <QCoreApplication>
#include <QWidget>

namespace {

// Read only when an animation starts, so turning it off leaves running animations alone.
bool animationsOn = true;

struct Running
{
    QPointer<QObject> context;
    // Tells "no context given" apart from "context destroyed", since the QPointer is null in both
    // cases.
    bool hasContext = false;
    QVariant from;
    QVariant to;
    qint64 startMs = 0;
    qint64 durationMs = 0;
    QEasingCurve curve;
    Animations::Apply apply;
    Animations::Completion completion;
    // Stays 0 for entries of immediate changes, which have no tick.
    Scheduler::TaskId tick = 0;
};

QHash<Animations::AnimationId, Running> &running()
{
    static QHash<Animations::AnimationId, Running> table;
    return table;
}

// Every animate() call takes an id, immediate ones too. Ids start at 1 and are never reused.
Animations::AnimationId nextId = 1;

qreal mix(qreal a, qreal b, qreal t)
{
    return a + (b - a) * t;
}

QVariant interpolate(const QVariant &from, const QVariant &to, qreal t)
{
    // The type comes from `to`. Integer types are rounded per component: Int 0 to 10 at t 0.25
    // gives qRound(2.5), which is 3.
    switch (to.typeId()) {
    case QMetaType::Int:
        return int(qRound(mix(from.toInt(), to.toInt(), t)));
    case QMetaType::Double:
    case QMetaType::Float:
        return mix(from.toDouble(), to.toDouble(), t);
    case QMetaType::QPoint: {
        const QPoint a = from.toPoint(), b = to.toPoint();
        return QPoint(qRound(mix(a.x(), b.x(), t)), qRound(mix(a.y(), b.y(), t)));
    }
    case QMetaType::QPointF: {
        const QPointF a = from.toPointF(), b = to.toPointF();
        return QPointF(mix(a.x(), b.x(), t), mix(a.y(), b.y(), t));
    }
    case QMetaType::QSize: {
        const QSize a = from.toSize(), b = to.toSize();
        return QSize(qRound(mix(a.width(), b.width(), t)), qRound(mix(a.height(), b.height(), t)));
    }
    case QMetaType::QSizeF: {
        const QSizeF a = from.toSizeF(), b = to.toSizeF();
        return QSizeF(mix(a.width(), b.width(), t), mix(a.height(), b.height(), t));
    }
    case QMetaType::QRect: {
        const QRect a = from.toRect(), b = to.toRect();
        return QRect(qRound(mix(a.x(), b.x(), t)), qRound(mix(a.y(), b.y(), t)), qRound(mix(a.width(), b.width(), t)),
                     qRound(mix(a.height(), b.height(), t)));
    }
    case QMetaType::QRectF: {
        const QRectF a = from.toRectF(), b = to.toRectF();
        return QRectF(mix(a.x(), b.x(), t), mix(a.y(), b.y(), t), mix(a.width(), b.width(), t),
                      mix(a.height(), b.height(), t));
    }
    case QMetaType::QColor: {
        const QColor a = from.value<QColor>(), b = to.value<QColor>();
        // Colours are mixed channel by channel in floating-point RGB, alpha included.
        return QColor::fromRgbF(float(mix(a.redF(), b.redF(), t)), float(mix(a.greenF(), b.greenF(), t)),
                                float(mix(a.blueF(), b.blueF(), t)), float(mix(a.alphaF(), b.alphaF(), t)));
    }
    default:
        // Any other type keeps `from` until the end and then jumps to `to`.
        return t < 1 ? from : to;
    }
}

// Ends an animation; the entry is gone before its completion runs, which may start others.
void finish(Animations::AnimationId id, bool finished, bool applyEnd)
{
    auto it = running().find(id);
    if (it == running().end())
        return;
    Running entry = std::move(it.value());
    running().erase(it);
    Scheduler::current().cancel(entry.tick);
    // With a context that has been destroyed, neither apply nor completion runs.
    if (entry.hasContext && !entry.context)
        return;
    // applyEnd is true only for a natural end, so a cancel leaves the value where the last tick
    // put it.
    if (applyEnd && entry.apply)
        entry.apply(entry.to);
    if (entry.completion)
        entry.completion(finished);
}

void tick(Animations::AnimationId id)
{
    auto it = running().find(id);
    if (it == running().end())
        return;
    // The context is checked on every tick, so a destroyed context stops the animation at its next
    // frame.
    if (it->hasContext && !it->context) {
        finish(id, false, false);
        return;
    }
    const qint64 elapsed = Clock::current().monotonicMs() - it->startMs;
    // The last tick applies `to` exactly through finish(). For 300 ms at an elapsed 150 ms,
    // InOutQuad turns 0.5 into 0.5.
    if (elapsed >= it->durationMs) {
        finish(id, true, true);
        return;
    }
    const qreal progress = it->curve.valueForProgress(qreal(elapsed) / qreal(it->durationMs));
    const QVariant value = interpolate(it->from, it->to, progress);
    // apply is copied out because it may cancel this animation, which would erase the entry and
    // invalidate `it`.
    const Animations::Apply apply = it->apply;
    if (apply)
        apply(value);
}

} // namespace

bool Animations::enabled()
{
    return animationsOn;
}

void Animations::setEnabled(bool enabled)
{
    animationsOn = enabled;
}

Animations::AnimationId Animations::animate(QObject *context, const QVariant &from, const QVariant &to,
                                            double seconds, Apply apply, Completion completion,
                                            const QEasingCurve &curve)
{
    const AnimationId id = nextId++;
    // Rounded to the nearest millisecond: 0.3 s gives 300 ms, while 0.0004 s gives 0 and takes the
    // immediate path, as any negative duration does.
    const qint64 durationMs = qint64(seconds * 1000.0 + 0.5);
    if (!animationsOn || durationMs <= 0) {
        if (apply)
            apply(to);
        if (completion) {
            // The id stays known until the completion has run, as for a real animation.
            Running entry;
            entry.context = context;
            entry.hasContext = context != nullptr;
            entry.to = to;
            entry.completion = std::move(completion);
            running().insert(id, std::move(entry));
            // Reports finished but skips the end apply, which already ran above.
            nextTurn(context, [id] { finish(id, true, false); });
        }
        return id;
    }
    Running entry;
    entry.context = context;
    entry.hasContext = context != nullptr;
    entry.from = from;
    entry.to = to;
    entry.startMs = Clock::current().monotonicMs();
    entry.durationMs = durationMs;
    entry.curve = curve;
    entry.apply = std::move(apply);
    entry.completion = std::move(completion);
    // The tick is tied to context as well, and it runs every frameMs.
    entry.tick = Scheduler::current().scheduleRepeating(frameMs, [id] { tick(id); }, context);
    running().insert(id, std::move(entry));
    return id;
}

Animations::AnimationId Animations::animateFrame(QWidget *widget, const QRect &target, double seconds,
                                                 Completion completion, const QEasingCurve &curve)
{
    QPointer<QWidget> guard(widget);
    // widget must not be null, since its geometry is read here. The guard keeps apply from
    // touching a widget that has gone.
    return animate(
        widget, widget->geometry(), target, seconds,
        [guard](const QVariant &value) {
            if (guard)
                guard->setGeometry(value.toRect());
        },
        std::move(completion), curve);
}

void Animations::cancel(AnimationId id)
{
    // The completion gets false and no end value is applied. An unknown id fails the lookup in
    // finish() and does nothing.
    finish(id, false, false);
}

bool Animations::isRunning(AnimationId id)
{
    return running().contains(id);
}

void Animations::nextTurn(QObject *context, std::function<void()> fn)
{
    // A posted call, not a timer: it runs on the next turn whatever scheduler is installed.
    QMetaObject::invokeMethod(context ? context : QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

/*
 * Events reach the subclass's handleEvent only while the recogniser is enabled and only for its
 * own view, and the subclass reports progress through setState. setState runs every live target's
 * action for Began, Changed, Ended and Cancelled, then returns a finished gesture to Possible.
 * Each target is held by a guarded pointer together with its raw address. A deleted target stays
 * in the list, skipped, until addTarget prunes it or removeTarget drops it; a null target has
 * nothing to lose and always runs.
 */
#include "platform/ui/GestureRecognizer.h"

#include <QWidget>

GestureRecognizer::GestureRecognizer(QWidget *view)
    : QObject(view)
    , view_(view)
{
    if (view)
        view->installEventFilter(this);
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled && (state_ == State::Began || state_ == State::Changed))
        setState(State::Cancelled);
}

void GestureRecognizer::addTarget(QObject *target, Action action)
{
    auto shared = std::make_shared<Action>(std::move(action));
    for (Target &t : targets_) {
        // A dead entry does not match, even at the same address, so an object reusing a deleted
        // target's address gets a fresh entry.
        if (t.key == target && (t.target || !target)) {
            t.action = std::move(shared);
            return;
        }
    }
    // Entries whose object is gone are dropped here, so the list does not grow with dead targets.
    std::erase_if(targets_, [](const Target &t) { return t.key && !t.target; });
    targets_.push_back(Target{QPointer<QObject>(target), target, std::move(shared)});
}

void GestureRecognizer::removeTarget(QObject *target)
{
    std::erase_if(targets_, [target](const Target &t) { return t.key == target; });
}

int GestureRecognizer::targetCount() const
{
    return int(std::count_if(targets_.begin(), targets_.end(), [](const Target &t) { return !t.key || t.target; }));
}

QPointF GestureRecognizer::locationInView(QWidget *view) const
{
    if (!view || !view_ || view == view_)
        return location_;
    return view->mapFromGlobal(view_->mapToGlobal(location_));
}

bool GestureRecognizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_ && enabled_ && handleEvent(event))
        return true;
    return QObject::eventFilter(watched, event);
}

void GestureRecognizer::setState(State state)
{
    state_ = state;
    if (state != State::Failed && state != State::Possible) {
        // An action may delete the recogniser, so the guard stops the state reset from touching
        // freed memory.
        QPointer<GestureRecognizer> self(this);
        sendActions();
        if (!self)
            return;
    }
    if (state_ == State::Ended || state_ == State::Cancelled || state_ == State::Failed)
        state_ = State::Possible;
}

void GestureRecognizer::sendActions()
{
    // The actions are copied before any runs, so an action that adds or removes targets neither
    // breaks this loop nor frees a closure still running.
    std::vector<std::shared_ptr<Action>> due;
    for (const Target &t : targets_) {
        if (!t.key || t.target)
            due.push_back(t.action);
    }
    QPointer<GestureRecognizer> self(this);
    for (const auto &action : due) {
        if (!self)
            return;
        if (*action)
            (*action)();
    }
}

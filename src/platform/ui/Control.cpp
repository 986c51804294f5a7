/*
 * Implements the registration list of targets, masks and actions, and the tracking that turns
 * left-button presses, moves and releases into touch events. Activation keys count as a tap;
 * disabling or hiding cancels tracking. Every change to highlighted, selected or enabled runs
 * stateDidChange and then emits stateChanged. Focus events are forwarded to the FocusMark.
 */
#include "platform/ui/Control.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

Control::Control(QWidget *parent)
    : View(parent)
{
    setFocusPolicy(Qt::TabFocus);
}

Control::~Control() = default;

// The action is wrapped in a shared_ptr so a send in progress keeps it alive even if it is
// replaced or removed meanwhile. An entry matches only while its target lives, or when it has no
// target, so a new object at a dead target's address gets its own entry.
void Control::addTarget(QObject *target, ControlEvents mask, Action action)
{
    auto shared = std::make_shared<Action>(std::move(action));
    for (Registration &r : registrations_) {
        if (r.key == target && r.mask == mask && (r.target || !target)) {
            r.action = std::move(shared);
            return;
        }
    }
    // Registrations of destroyed targets are dropped here as well as when sending.
    std::erase_if(registrations_, [](const Registration &r) { return r.key && !r.target; });
    registrations_.push_back(Registration{QPointer<QObject>(target), target, mask, std::move(shared)});
}

void Control::removeTarget(QObject *target, ControlEvents mask)
{
    std::erase_if(registrations_, [&](const Registration &r) {
        // With AllEvents every registration at that address goes, whatever its mask; a null target
        // removes the registrations made without a target.
        return r.key == target && (mask == ControlEvent::AllEvents || r.mask == mask);
    });
}

QList<ControlEvents> Control::masksForTarget(const QObject *target) const
{
    QList<ControlEvents> masks;
    for (const Registration &r : registrations_) {
        if (r.key == target && (r.target || !target))
            masks.append(r.mask);
    }
    return masks;
}

int Control::targetCount() const
{
    // Counts registrations without a target plus those whose target still lives.
    return int(std::count_if(registrations_.begin(), registrations_.end(),
                             [](const Registration &r) { return !r.key || r.target; }));
}

void Control::sendActionsForControlEvents(ControlEvents events)
{
    // Collected first: actions may add or remove registrations, or destroy the control.
    std::vector<std::pair<QPointer<QObject>, std::shared_ptr<Action>>> due;
    // Registrations without a target are tied to the control itself, so they run only while it
    // exists.
    for (const Registration &r : registrations_) {
        if ((r.mask & events) == 0)
            continue;
        if (!r.key)
            due.emplace_back(QPointer<QObject>(this), r.action);
        else if (r.target)
            due.emplace_back(r.target, r.action);
    }
    QPointer<Control> self(this);
    for (auto &[target, action] : due) {
        // An earlier action may have destroyed the control; later actions are then not run.
        if (!self)
            return;
        // A target destroyed by an earlier action is skipped, as is an empty std::function.
        if (target && *action)
            (*action)();
    }
}

unsigned Control::state() const
{
    // Bits combine: highlighted while disabled gives 3.
    unsigned s = Normal;
    if (highlighted_)
        s |= Highlighted;
    if (!isEnabled())
        s |= Disabled;
    if (selected_)
        s |= Selected;
    return s;
}

void Control::setSelected(bool selected)
{
    // Setting the same value emits nothing.
    if (selected_ == selected)
        return;
    selected_ = selected;
    stateDidChange();
    emit stateChanged();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted_ == highlighted)
        return;
    highlighted_ = highlighted;
    stateDidChange();
    emit stateChanged();
}

void Control::touchEndedInside()
{
}

void Control::stateDidChange()
{
    update();
}

bool Control::touchInside(const QPointF &pos) const
{
    return rect().contains(pos.toPoint());
}

void Control::mousePressEvent(QMouseEvent *event)
{
    // Only an enabled control's left button starts tracking; other presses go to View.
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        View::mousePressEvent(event);
        return;
    }
    event->accept();
    tracking_ = true;
    inside_ = true;
    // Highlighted before TouchDown is sent, so actions see the highlighted state.
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::TouchDown);
}

void Control::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        View::mouseDoubleClickEvent(event);
        return;
    }
    // The second press of a double click is a touch down repeated.
    event->accept();
    tracking_ = true;
    inside_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::TouchDown | ControlEvent::TouchDownRepeat);
}

void Control::mouseMoveEvent(QMouseEvent *event)
{
    if (!tracking_) {
        View::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const bool inside = touchInside(event->position());
    // Enter and exit are sent only on a crossing; inside or outside is sent on every move.
    if (inside != inside_) {
        inside_ = inside;
        setHighlighted(inside);
        sendActionsForControlEvents(inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit);
    }
    sendActionsForControlEvents(inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside);
}

void Control::mouseReleaseEvent(QMouseEvent *event)
{
    if (!tracking_ || event->button() != Qt::LeftButton) {
        View::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    tracking_ = false;
    const bool inside = touchInside(event->position());
    QPointer<Control> self(this);
    // Highlight is cleared before any touch-up action runs; self guards the send in case
    // touchEndedInside destroys the control.
    setHighlighted(false);
    if (inside) {
        touchEndedInside();
        if (self)
            sendActionsForControlEvents(ControlEvent::TouchUpInside);
    } else {
        sendActionsForControlEvents(ControlEvent::TouchUpOutside);
    }
}

void Control::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Auto-repeat is ignored so a held key taps once; no TouchDown is sent for a key.
    if (isEnabled() && !event->isAutoRepeat()
        && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select)) {
        event->accept();
        QPointer<Control> self(this);
        touchEndedInside();
        if (self)
            sendActionsForControlEvents(ControlEvent::TouchUpInside);
        return;
    }
    View::keyPressEvent(event);
}

void Control::cancelTracking()
{
    if (!tracking_)
        return;
    // Tracking ends first, so no touch-up can follow a cancel.
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

void Control::changeEvent(QEvent *event)
{
    View::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // Disabling ends any press in progress; the Disabled bit derives from isEnabled, so the
        // state is announced again.
        if (!isEnabled())
            cancelTracking();
        stateDidChange();
        emit stateChanged();
    }
}

void Control::hideEvent(QHideEvent *event)
{
    // A hidden control receives no release, so tracking is cancelled here.
    cancelTracking();
    View::hideEvent(event);
}

void Control::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    focusMark_.widgetResized();
}

void Control::setFocusMarkedWhenGivenByProgram()
{
    focusMark_.setMarksProgramFocus(true);
}

bool Control::showsFocusMark() const
{
    return focusMark_.isShown();
}

void Control::focusInEvent(QFocusEvent *event)
{
    View::focusInEvent(event);
    focusChanged(true, event->reason());
}

void Control::focusOutEvent(QFocusEvent *event)
{
    View::focusOutEvent(event);
    focusChanged(false, event->reason());
}

void Control::focusChanged(bool in, Qt::FocusReason reason)
{
    focusMark_.focusChanged(in, reason);
}

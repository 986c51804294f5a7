#pragma once

#include "platform/ui/ControlEvents.h"
#include "platform/ui/FocusMark.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

// The base of controls: buttons, switches, text fields. A control turns mouse presses and keys into
// the platform's touch events (touch down, drag enter/exit, touch up inside or outside, cancel)
// and sends each event to the targets registered for a mask containing it, in the order they were
// added. Space and Return on a focused control count as a tap. While the control has the focus and
// the keyboard moves the focus (KeyboardUse), a focus ring marks it.
class Control : public View
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    // The control states, as the platform's bits (Normal is none of them).
    enum State : unsigned { Normal = 0, Highlighted = 1 << 0, Disabled = 1 << 1, Selected = 1 << 2 };

    explicit Control(QWidget *parent = nullptr);
    ~Control() override;

    // Registers action for target under exactly this mask: it runs for every event in the mask.
    // A target has one action per exact mask; adding again replaces it. The registration goes
    // with the target when the target is destroyed; a null target registers for the control's life.
    void addTarget(QObject *target, ControlEvents mask, Action action);
    // Removes the target's registration for exactly mask; AllEvents removes all of the target's.
    void removeTarget(QObject *target, ControlEvents mask);
    // The masks the target is registered under, in registration order.
    QList<ControlEvents> masksForTarget(const QObject *target) const;
    int targetCount() const;

    // Runs every action registered for a mask sharing a bit with events.
    void sendActionsForControlEvents(ControlEvents events);

    unsigned state() const;
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isTracking() const { return tracking_; }
    // Whether the focus ring shows now.
    bool showsFocusMark() const;

signals:
    void stateChanged();

protected:
    // Called once a touch has ended inside, before the touch-up-inside actions: a switch flips here.
    virtual void touchEndedInside();
    virtual void stateDidChange();

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // For a control whose focus lies on a widget inside it (a text field's editor).
    void focusChanged(bool in, Qt::FocusReason reason);
    // For a field that takes typing: the program's focus (a form's first field) shows the ring too.
    void setFocusMarkedWhenGivenByProgram();

private:
    struct Registration
    {
        QPointer<QObject> target;
        const QObject *key; // the target's address; null for a registration without a target
        ControlEvents mask;
        std::shared_ptr<Action> action;
    };
    void cancelTracking();
    bool touchInside(const QPointF &pos) const;

    std::vector<Registration> registrations_;
    FocusMark focusMark_{this, true};
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool inside_ = false;
};

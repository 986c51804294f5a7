#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>



// Recognises a gesture on a view from its mouse, wheel and touch-pad events, and runs its
// targets' actions as its state moves: a discrete gesture (a tap) once when recognised, a
// continuous one (a pinch) on began, changed, ended and cancelled. Attached to its view (a child
// of it); events it does not recognise go on to the view.
class GestureRecognizer : public QObject
{
    Q_OBJECT
public:
    // The platform's states, by number; Recognized is Ended.
    enum class State { Possible = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4, Failed = 5 };
    using Action = std::function<void()>;

    explicit GestureRecognizer(QWidget *view);
    ~GestureRecognizer() override;

    QWidget *view() const { return view_; }
    State state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // One action per target; adding again replaces it. A null target stays for the recogniser's life.
    void addTarget(QObject *target, Action action);
    void removeTarget(QObject *target);
    int targetCount() const;

    // Where the gesture is, in the coordinates of view (the recogniser's view when null).
    QPointF locationInView(QWidget *view = nullptr) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Subclasses read the view's events here; true consumes the event.
    virtual bool handleEvent(QEvent *event) = 0;
    // Moves to a state and runs the actions it calls for; a finished gesture returns to Possible.
    void setState(State state);
    void setLocation(const QPointF &location) { location_ = location; }

private:
    struct Target
    {
        QPointer<QObject> target;
        const QObject *key;
        std::shared_ptr<Action> action;
    };
    void sendActions();

    QPointer<QWidget> view_;
    State state_ = State::Possible;
    bool enabled_ = true;
    QPointF location_;
    std::vector<Target> targets_;
};

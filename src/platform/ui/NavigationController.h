#pragma once

#include "platform/ui/Screen.h"

#include <QList>
#include <QPointer>
#include <functional>

class BarButtonItem;
class NavigationBar;
class View;

// A stack of screens under a navigation bar: the top screen's view fills the room below the bar
// (or the whole view while the bar is hidden). Pushes slide in from the right and pops slide back;
// every change runs the appearance transitions of the screens leaving and arriving and then its
// completion. The bar's back button, Escape and Alt+Left pop, one screen at a time; Escape on the
// root screen triggers a Cancel (else a Done) system item of its bar, else at the root of a presented
// stack closes it. A stack that had the keys gives them to the screen arriving on top. Main thread only.
class NavigationController : public Screen
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    using Completion = std::function<void()>;

    explicit NavigationController(Screen *root = nullptr, QObject *parent = nullptr);
    ~NavigationController() override;

    QList<Screen *> viewControllers() const;
    Screen *topViewController() const;
    int count() const { return int(viewControllers().size()); }
    // Replaces the whole stack; the new top screen arrives as a push would (animated when asked).
    virtual void setViewControllers(const QList<Screen *> &screens, bool animated, Completion completion = {});

    virtual void pushViewController(Screen *screen, bool animated, Completion completion = {});
    // The screen taken off; null when the stack holds only its root.
    virtual Screen *popViewController(bool animated, Completion completion = {});
    // The screens taken off (empty when the screen is on top or not in the stack).
    virtual QList<Screen *> popToViewController(Screen *screen, bool animated, Completion completion = {});
    QList<Screen *> popToRootViewController(bool animated, Completion completion = {});

    NavigationBar *navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    // Slides the bar out of (or into) view above the content.
    virtual void setNavigationBarHidden(bool hidden, bool animated);
    // Whether a change of screens is under way (pushes and pops meanwhile finish it first).
    bool isTransitioning() const { return transitioning_; }

    // The top screen's key screen.
    Screen *keyScreen() override;

    static constexpr int barHeight = 44;

signals:
    void viewControllersChanged();

protected:
    void loadView() override;
    QList<Screen *> appearingChildren() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutContent();
    QRect contentRect() const;
    // The root screen's bar item that Escape triggers: its Cancel item, else its Done item.
    BarButtonItem *closingItem() const;
    // Whether this stack is presented, on its own or inside a presented screen.
    bool isPresented() const;
    void syncBarItems();
    // Runs a change from the current top screen to `to`: the slide goes right to left when
    // forward, back otherwise; `removed` leave the stack when the change ends.
    void changeTop(Screen *from, Screen *to, bool forward, bool animated, const QList<Screen *> &removed,
                   Completion completion);
    // Ends the change under way at once (its appearance transitions and completion run), so that
    // a late end of it can neither hide nor move a screen the next change shows.
    void finishTransition();

    QList<QPointer<Screen>> stack_;
    NavigationBar *bar_ = nullptr;
    View *content_ = nullptr;
    bool barHidden_ = false;
    qreal barShown_ = 1.0; // 0 hidden ... 1 shown, while the bar slides
    quint64 barAnimation_ = 0;
    bool transitioning_ = false;
    QList<quint64> transitionFrames_; // the slides of the change under way, the arriving one last
};

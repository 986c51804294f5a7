#pragma once

#include "platform/Logger.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>

class BarButtonItem;
class NavigationItem;
class QWidget;

// The base of every screen: it makes its view only when first asked (loadView(), then
// viewDidLoad()), and hears will/did appear and disappear in the platform's order as its view is
// shown and hidden. Containers (the navigation stack, drawers, tab bar, presenter, popover) are
// screens holding child screens; they bracket their changes with beginAppearanceTransition() and
// endAppearanceTransition(), or use transition(). Main thread only.
class Screen : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    explicit Screen(QObject *parent = nullptr);
    ~Screen() override;

    // The view, loaded on first use.
    QWidget *view();
    bool isViewLoaded() const { return !view_.isNull(); }
    // Replaces the view (a screen's loadView() calls this); the screen owns it.
    void setView(QWidget *view);
    // The screen whose view this is; null for any other widget.
    static Screen *screenForView(const QWidget *view);

    QString title() const { return title_; }
    // Also the navigation item's title.
    void setTitle(const QString &title);
    NavigationItem *navigationItem();

    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    // Subclasses extend this to change their content, calling the base first.
    virtual void setEditing(bool editing, bool animated);
    // An item reading "Edit" or "Done" that flips the editing flag, animated.
    BarButtonItem *editButtonItem();

    // The size the screen would like in a popover or form sheet; empty when it has no wish.
    QSize preferredContentSize() const { return preferredSize_; }
    void setPreferredContentSize(const QSize &size);
    // Asks the navigation stack for an opaque bar while this screen is on top, so that its view
    // starts below the bar rather than under it.
    bool prefersOpaqueNavigationBar() const { return opaqueBar_; }
    void setPrefersOpaqueNavigationBar(bool opaque);

    Appearance appearance() const { return appearance_; }
    bool isAppeared() const { return appearance_ == Appearance::Appeared; }
    // appearing: will appear (unless appearing or appeared already); else will disappear (unless
    // disappearing or gone). The child screens that appearingChildren() names follow.
    void beginAppearanceTransition(bool appearing, bool animated);
    // Ends the transition begun: did appear or did disappear.
    void endAppearanceTransition();
    // Runs the platform's order for a change of screens: from will disappear, to will appear, the
    // change (which calls done when its animation is over), then from did disappear and to did
    // appear, then completion. Either screen may be null.
    static void transition(Screen *from, Screen *to, bool animated,
                           const std::function<void(std::function<void()> done)> &change,
                           std::function<void()> completion = {});

    // Containment: the screens shown inside this one.
    Screen *parentScreen() const { return parent_; }
    QList<Screen *> childScreens() const;
    void addChildScreen(Screen *child);
    void removeFromParentScreen();
    // The nearest container (this one's parent, its parent...) of type T: how a screen finds
    // its navigation stack or drawer container.
    template<class T>
    T *ancestorScreen() const
    {
        for (Screen *s = parent_; s; s = s->parent_) {
            if (auto *t = qobject_cast<T *>(s))
                return t;
        }
        return nullptr;
    }

    // The screen whose widgets take the keys when this one is given them: the one it shows in front
    // (a stack's top screen, a drawer root's open drawer); itself when it holds no other.
    virtual Screen *keyScreen();
    // Gives this screen the keys: to its widget that had them last, else to the first widget of its
    // key screen that takes Tab (a list's table, a form's first field), else to its view.
    void takeKeys(Qt::FocusReason reason);

    // Modal presentation, carried out by the presenter installed at start-up.
    Screen *presentedScreen() const { return presented_; }
    Screen *presentingScreen() const { return presenting_; }
    void presentScreen(Screen *screen, bool animated, std::function<void()> completion = {});
    void dismissScreen(bool animated, std::function<void()> completion = {});
    // For presenters: records who presents whom (null to end it).
    static void setPresentation(Screen *presenting, Screen *presented);

signals:
    void titleChanged(const QString &title);
    void editingChanged(bool editing, bool animated);
    void preferredContentSizeChanged(const QSize &size);
    void navigationBarPreferenceChanged();
    // The screen is no longer presented: its presenter took it away.
    void presentationEnded();
    // This screen began presenting a screen, or (null) the one it presented went.
    void presentedScreenChanged(Screen *presented);

protected:
    // Makes the view; the default is a plain white view.
    virtual void loadView();
    virtual void viewDidLoad();
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    // The children that appear and disappear with this screen: all of them unless a container
    // says otherwise (a navigation stack names only its top screen).
    virtual QList<Screen *> appearingChildren() const;

private:
    QPointer<QWidget> view_;
    bool loading_ = false;
    QString title_;
    NavigationItem *navigationItem_ = nullptr;
    BarButtonItem *editItem_ = nullptr;
    bool editing_ = false;
    QSize preferredSize_;
    bool opaqueBar_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    bool transitionAnimated_ = false;
    QPointer<Screen> parent_;
    QList<QPointer<Screen>> children_;
    QPointer<Screen> presented_;
    QPointer<Screen> presenting_;
};

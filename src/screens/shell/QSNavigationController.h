#pragma once

#include "platform/ui/NavigationController.h"

#include <QPointer>
#include <QRect>
#include <memory>

class BarButtonItem;
class QSPopoverOwner;

// The navigation stack of every stack of the application. Each screen records whether the bar is
// shown, hidden or left alone while it is on top (UIViewControllerNavbarVisibility), and pushes and
// pops apply the record; a screen can be presented modally, wrapped in a new stack of the same
// style, at most once at a time; on a tablet the next push can go into a popover. Rotation and
// status-bar questions go to the top screen. Main thread only.
class QSNavigationController : public NavigationController
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString PopoverDismissNotification = QStringLiteral("QSPopoverDismiss");

    explicit QSNavigationController(Screen *root = nullptr, QObject *parent = nullptr);
    ~QSNavigationController() override;

    // The popover owner whose popover shows this stack (not owned).
    QSPopoverOwner *containingPopoverOwner() const { return containingPopoverOwner_; }
    void setContainingPopoverOwner(QSPopoverOwner *owner);
    // The owner that will show (or shows) this stack's next screen in a popover.
    std::shared_ptr<QSPopoverOwner> childPopoverOwner() const { return childPopoverOwner_; }
    void setChildPopoverOwner(std::shared_ptr<QSPopoverOwner> owner);

    // -1 is no override.
    int overrideStatusStyle() const { return overrideStatusStyle_; }
    void setOverrideStatusStyle(int style);
    int preferredStatusBarStyle() const;

    // Records visibility (-1 hide, 0 leave, 1 show) on the screen and applies it around the push.
    void pushViewController(Screen *screen, bool animated, int visibility, Completion completion = {});
    using NavigationController::pushViewController;
    // Null when a popover was dismissed instead.
    Screen *popViewController(bool animated, Completion completion = {}) override;
    QList<Screen *> popToViewController(Screen *screen, bool animated, Completion completion = {}) override;
    // Into the child popover when there is one, else the plain push.
    void pushWithAnimationViewController(Screen *screen, bool animated, Completion completion = {});
    Screen *popWithAnimationViewController(bool animated, Completion completion = {});
    // Also records -1 or 1 on the top screen.
    void setNavigationBarHidden(bool hidden, bool animated) override;

    // Presents the screen from the top screen, wrapped in a new stack of this one's bar style and
    // title attributes when wrap is set; logs an error and does nothing when it is presented
    // already.
    void pushModalViewController(Screen *screen, bool withNavigationController, bool animated,
                                 std::function<void()> completion = {});

    // Posts "QSPopoverDismiss" from sender: every popover but the sender's closes.
    static void dismissPopovers(QObject *sender);
    void popoverDidDismiss();
    // Tablet only: the next push goes into a popover pointing at rect of view (at the last touch
    // when rect is empty), or at the bar button.
    void displayNextControllerAsPopoverFromRect(const QRect &rect, QWidget *view, bool usingNavigationController);
    void displayNextControllerAsPopoverFromBarButtonItem(BarButtonItem *item, bool usingNavigationController);
    void setAllowedArrowDirectionForNextPopover(unsigned direction);
    void setCurrentPopoverSize(const QSize &size, bool animated);

    // The top screen's answers (everything allowed without one that answers).
    bool shouldAutorotate() const;
    int supportedInterfaceOrientations() const;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const;

private:
    void applyVisibilityAround(int visibility, bool animated, const std::function<void(Completion)> &change,
                               Completion completion);

    QPointer<QSPopoverOwner> containingPopoverOwner_;
    std::shared_ptr<QSPopoverOwner> childPopoverOwner_;
    int overrideStatusStyle_ = -1;
};

#pragma once

#include "platform/Logger.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>

class BarButtonItem;
class Popover;
class QSNavigationController;
class Screen;
struct Notification;

// Shows one screen in a popover for the stack that asked (presentingNavController), closes it
// when another popover opens ("QSPopoverDismiss" from anyone else), and tells the stack when it
// has gone. Main thread only.
class QSPopoverOwner : public QObject, public std::enable_shared_from_this<QSPopoverOwner>
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    explicit QSPopoverOwner(bool useNavigationController = false);
    ~QSPopoverOwner() override;

    Popover *popover() const { return popover_; }
    QSNavigationController *navigationController() const { return navigationController_.get(); }
    QSNavigationController *presentingNavController() const { return presentingNavController_; }
    void setPresentingNavController(QSNavigationController *stack) { presentingNavController_ = stack; }
    bool useNavigationController() const { return useNavigationController_; }
    void setUseNavigationController(bool use) { useNavigationController_ = use; }
    QRect popoverRect() const { return popoverRect_; }
    void setPopoverRect(const QRect &rect) { popoverRect_ = rect; }
    QWidget *popoverView() const { return popoverView_; }
    void setPopoverView(QWidget *view) { popoverView_ = view; }
    BarButtonItem *popoverButtonItem() const { return popoverButtonItem_; }
    void setPopoverButtonItem(BarButtonItem *item) { popoverButtonItem_ = item; }
    unsigned allowedArrowDirection() const { return allowedArrowDirection_; }
    void setAllowedArrowDirection(unsigned direction) { allowedArrowDirection_ = direction; }

    void registerForDismissNotification();
    void dismissNotification(const Notification &notification);
    void dismissPopoverAnimated(bool animated);
    void popoverViewController(Screen *screen, bool animated);
    // The popover went by a click outside it.
    void popoverControllerDidDismissPopover();
    // The content size with 37 points added to the height.
    void setCurrentPopoverSize(const QSize &size, bool animated);

private:
    QPointer<Popover> popover_;
    std::unique_ptr<QSNavigationController> navigationController_;
    QPointer<QSNavigationController> presentingNavController_;
    bool useNavigationController_ = false;
    QRect popoverRect_;
    QPointer<QWidget> popoverView_;
    QPointer<BarButtonItem> popoverButtonItem_;
    unsigned allowedArrowDirection_ = 0;
    bool dismissing_ = false;
};

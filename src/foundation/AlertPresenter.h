#pragma once

#include "platform/Logger.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>

class QSBlockAlertView;
class QSBlockActionSheet;

// Puts alerts and action sheets on screen and reports a tapped button back to them with
// clickedButtonAtIndex(). The UI layer installs the widget presenter at start-up.
// Shown alerts and sheets are kept alive here until tapped or dismissed, so their makers need
// not hold them. Main thread only.
class AlertPresenter
{
    QS_DECLARE_LOGGING

public:
    // Where a sheet is shown from: a view and a rectangle of it (null: the whole view).
    struct Anchor
    {
        QPointer<QWidget> view;
        QRect rect;
        bool animated = true;
    };

    virtual ~AlertPresenter() = default;

    virtual void showAlert(const std::shared_ptr<QSBlockAlertView> &alert) = 0;
    virtual void showSheet(const std::shared_ptr<QSBlockActionSheet> &sheet, const Anchor &anchor) = 0;
    // Takes a shown alert off screen as if buttonIndex had been tapped, without telling the alert.
    virtual void dismissAlert(QSBlockAlertView &alert, int buttonIndex, bool animated) = 0;

    // Null when none is installed.
    static AlertPresenter *current();
    static void setCurrent(AlertPresenter *presenter);

    // Shows through the current presenter and keeps the alert or sheet until it is released.
    static void present(const std::shared_ptr<QSBlockAlertView> &alert);
    static void present(const std::shared_ptr<QSBlockActionSheet> &sheet, const Anchor &anchor);
    // Takes a shown alert off screen and releases it.
    static void dismiss(QSBlockAlertView &alert, int buttonIndex, bool animated);
    // Ends the keeping once the alert or sheet has left the screen.
    static void release(const QSBlockAlertView &alert);
    static void release(const QSBlockActionSheet &sheet);
    static bool isShown(const QSBlockAlertView &alert);
    static bool isShown(const QSBlockActionSheet &sheet);
};

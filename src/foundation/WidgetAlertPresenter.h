#pragma once

#include "foundation/AlertPresenter.h"

#include <QHash>
#include <QPointer>

class ActionSheetView;
class AlertView;

// Shows the closure alerts and sheets with the UI layer's alert and sheet widgets over the key
// window. A tapped button first takes the widget away, then tells the alert or sheet, which runs
// the button's closure. Installs itself as the current presenter for its lifetime. Main thread only.
class WidgetAlertPresenter final : public AlertPresenter
{
    QS_DECLARE_LOGGING
public:
    WidgetAlertPresenter();
    ~WidgetAlertPresenter() override;
    WidgetAlertPresenter(const WidgetAlertPresenter &) = delete;
    WidgetAlertPresenter &operator=(const WidgetAlertPresenter &) = delete;

    void showAlert(const std::shared_ptr<QSBlockAlertView> &alert) override;
    void showSheet(const std::shared_ptr<QSBlockActionSheet> &sheet, const Anchor &anchor) override;
    void dismissAlert(QSBlockAlertView &alert, int buttonIndex, bool animated) override;

    // The widget showing an alert or sheet; null when it is not on screen.
    AlertView *widgetFor(const QSBlockAlertView &alert) const;
    ActionSheetView *widgetFor(const QSBlockActionSheet &sheet) const;

private:
    QHash<const QSBlockAlertView *, QPointer<AlertView>> alerts_;
    QHash<const QSBlockActionSheet *, QPointer<ActionSheetView>> sheets_;
};

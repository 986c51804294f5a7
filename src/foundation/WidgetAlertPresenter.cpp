/*
 * Maps each alert or sheet, by address, to the widget showing it, in two tables. The show methods
 * create the widget over a window, record it and attach a click handler; the handler removes the
 * entry, then calls the alert or sheet if it is still alive. dismissAlert removes the entry and
 * detaches the handler before dismissing. The destructor detaches every remaining handler, because
 * each one captures this.
 */
#include "foundation/WidgetAlertPresenter.h"

#include "foundation/QSBlockActionSheet.h"
#include "foundation/QSBlockAlertView.h"
#include "platform/ui/ActionSheetView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

QS_DEFINE_LOGGING(WidgetAlertPresenter, 7)

WidgetAlertPresenter::WidgetAlertPresenter()
{
    AlertPresenter::setCurrent(this);
}

WidgetAlertPresenter::~WidgetAlertPresenter()
{
    if (AlertPresenter::current() == this)
        AlertPresenter::setCurrent(nullptr);
    for (const auto &widget : std::as_const(alerts_)) {
        if (widget)
            widget->setClickHandler({});
    }
    for (const auto &widget : std::as_const(sheets_)) {
        if (widget)
            widget->setClickHandler({});
    }
}

void WidgetAlertPresenter::showAlert(const std::shared_ptr<QSBlockAlertView> &alert)
{
    // A repeated show while the widget lives is ignored. If that widget was destroyed, its entry
    // reads null and the alert is shown again.
    if (alerts_.value(alert.get()))
        return; // already up
    QWidget *window = Window::keyWindow();
    if (!window) {
        QSLogError("no window to show the alert %@", alert->title());
        // Without a window the alert is handed to AlertPresenter::release instead of being shown.
        AlertPresenter::release(*alert);
        return;
    }
    auto *widget = new AlertView(alert->title(), alert->message(), alert->buttonTitles(), alert->cancelButtonIndex(),
                                 window);
    const QSBlockAlertView *key = alert.get();
    // The handler keeps only a weak reference, so an open widget does not keep the alert alive;
    // the raw pointer serves as the key for removal.
    std::weak_ptr<QSBlockAlertView> weak = alert;
    widget->setClickHandler([this, key, weak](int index) {
        // The entry is removed first, so during the button's closure widgetFor answers null and
        // showAlert would show the alert afresh.
        alerts_.remove(key);
        if (auto live = weak.lock())
            live->clickedButtonAtIndex(index);
    });
    alerts_.insert(key, widget);
    widget->showAlert(true);
}

void WidgetAlertPresenter::showSheet(const std::shared_ptr<QSBlockActionSheet> &sheet, const Anchor &anchor)
{
    if (sheets_.value(sheet.get()))
        return;
    // With no anchor view, or no window for it, the key window is used.
    QWidget *window = anchor.view ? anchor.view->window() : Window::keyWindow();
    if (!window)
        window = Window::keyWindow();
    if (!window) {
        QSLogError("no window to show the sheet %@", sheet->title());
        AlertPresenter::release(*sheet);
        return;
    }
    auto *widget = new ActionSheetView(sheet->title(), sheet->buttonTitles(), sheet->cancelButtonIndex(),
                                       sheet->destructiveButtonIndex(), window);
    const QSBlockActionSheet *key = sheet.get();
    std::weak_ptr<QSBlockActionSheet> weak = sheet;
    widget->setClickHandler([this, key, weak](int index) {
        sheets_.remove(key);
        if (auto live = weak.lock())
            live->clickedButtonAtIndex(index);
    });
    sheets_.insert(key, widget);
    widget->showSheet(anchor.view, anchor.rect, anchor.animated);
}

void WidgetAlertPresenter::dismissAlert(QSBlockAlertView &alert, int buttonIndex, bool animated)
{
    Q_UNUSED(buttonIndex) // the platform only reports it to the delegate, which hears nothing here
    const QPointer<AlertView> widget = alerts_.take(&alert);
    if (widget) {
        // Clearing the handler first means nothing from this widget reaches the alert after it is
        // dismissed.
        widget->setClickHandler({});
        widget->dismiss(animated);
    }
}

AlertView *WidgetAlertPresenter::widgetFor(const QSBlockAlertView &alert) const
{
    return alerts_.value(&alert);
}

ActionSheetView *WidgetAlertPresenter::widgetFor(const QSBlockActionSheet &sheet) const
{
    return sheets_.value(&sheet);
}

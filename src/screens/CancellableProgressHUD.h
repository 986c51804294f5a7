#pragma once

#include "platform/ui/ProgressHUD.h"

#include <QPointer>

class Button;

// The progress HUD with an optional close button over its panel's top left corner; a click on it
// tells the delegate (when it is still there and is a ProgressHUDDelegate) and hides the HUD.
// Main thread only.
class CancellableProgressHUD : public ProgressHUD
{
    Q_OBJECT
public:
    static constexpr int CancelSide = 29;
    static constexpr int CancelOverhang = 12;

    explicit CancellableProgressHUD(QWidget *view);

    // A new HUD added to the view and shown.
    static CancellableProgressHUD *showHUDAddedTo(QWidget *view, bool animated);

    bool allowsCancelation() const { return allowsCancelation_; }
    void setAllowsCancelation(bool allows);
    // Not owned; the HUD forgets it when it goes.
    void setDelegate(QObject *delegate) { delegate_ = delegate; }
    QObject *delegate() const { return delegate_; }
    Button *cancelButton() const { return cancelButton_; }

    void buildCancelButton();
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCancelButton();

    bool allowsCancelation_ = false;
    QPointer<QObject> delegate_;
    Button *cancelButton_ = nullptr;
};

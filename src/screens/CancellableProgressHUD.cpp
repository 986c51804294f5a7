/*
 * Adds a cancel button to the progress HUD. The button is drawn in code, created when cancellation
 * is allowed and deleted when it is not. It is laid out again whenever the HUD resizes or its
 * panel moves or resizes, so it stays over the panel's corner. A click tells the delegate and
 * hides the HUD.
 */
#include "screens/CancellableProgressHUD.h"

#include "platform/ui/Button.h"
#include "platform/ui/ControlEvents.h"
#include "platform/ui/Image.h"
#include "platform/ui/ProgressHUDDelegate.h"

#include <QEvent>
#include <QPainter>

namespace {
// A dark disc inset by 1.5 so its 2-pixel border is not clipped, crossed by a white X whose ends
// sit at 34% and 66% of the side. With a side of 29, the ends are at about 9.86 and 19.14.
Image closeImage()
{
    return Image::drawn(QSizeF(CancellableProgressHUD::CancelSide, CancellableProgressHUD::CancelSide),
                        [](QPainter &painter) {
        const qreal side = CancellableProgressHUD::CancelSide;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(QColor(40, 40, 40));
        painter.drawEllipse(QRectF(1.5, 1.5, side - 3, side - 3));
        const qreal a = side * 0.34;
        const qreal b = side - a;
        painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(a, a), QPointF(b, b));
        painter.drawLine(QPointF(a, b), QPointF(b, a));
    });
}
} // namespace

CancellableProgressHUD::CancellableProgressHUD(QWidget *view)
    : ProgressHUD(view)
{
    // The panel is watched so that its own moves and resizes reposition the button, not only the
    // HUD's resizes.
    panel()->installEventFilter(this);
}

CancellableProgressHUD *CancellableProgressHUD::showHUDAddedTo(QWidget *view, bool animated)
{
    auto *hud = new CancellableProgressHUD(view);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->showHUD(animated);
    return hud;
}

void CancellableProgressHUD::setAllowsCancelation(bool allows)
{
    allowsCancelation_ = allows;
    // Takes effect at once: turning cancellation off deletes the button, and turning it on builds
    // and places one.
    layoutCancelButton();
}

void CancellableProgressHUD::buildCancelButton()
{
    cancelButton_ = new Button;
    cancelButton_->setImage(closeImage(), Control::Normal);
    cancelButton_->setAccessibleName(QStringLiteral("Cancel"));
    cancelButton_->addTarget(this, ControlEvent::TouchUpInside, [this] { cancel(); });
}

void CancellableProgressHUD::cancel()
{
    // A delegate that is gone, or that is not a ProgressHUDDelegate, gets no call, but the HUD
    // still hides.
    if (auto *listener = dynamic_cast<ProgressHUDDelegate *>(delegate_.data()))
        listener->hudDidCancel();
    hideHUD(true);
}

bool CancellableProgressHUD::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == panel() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        layoutCancelButton();
    return ProgressHUD::eventFilter(watched, event);
}

void CancellableProgressHUD::resizeEvent(QResizeEvent *event)
{
    ProgressHUD::resizeEvent(event);
    layoutCancelButton();
}

void CancellableProgressHUD::layoutCancelButton()
{
    if (!allowsCancelation_) {
        delete cancelButton_;
        cancelButton_ = nullptr;
        return;
    }
    if (!cancelButton_)
        buildCancelButton();
    // Over the panel's top left corner.
    const QRect p = panel()->geometry();
    // Example: a panel at (100, 80) puts the 29×29 button at (88, 68), so 17 pixels of it overlap
    // the panel on each axis.
    cancelButton_->setGeometry(p.x() - CancelOverhang, p.y() - CancelOverhang, CancelSide, CancelSide);
    // Reparented only once. Qt hides a widget when it is reparented, so it must be shown again
    // afterwards.
    if (cancelButton_->parentWidget() != this) {
        cancelButton_->setParent(this);
        cancelButton_->show();
    }
    // Raised each time so the button stays drawn above the panel.
    cancelButton_->raise();
}

/*
 * Positions a presented screen's view inside the overlay: full size for a phone layer, or a
 * centred sheet inside a 20-point margin for a tablet layer. It also gives an off-screen frame
 * below for sliding, follows host resizes, and names where the focus belongs.
 */
#include "platform/ui/ModalLayer.h"

#include "platform/ui/KeyFocus.h"
#include "platform/ui/ModalPresenter.h"
#include "platform/ui/Screen.h"

ModalLayer::ModalLayer(QWidget *host, Screen *screen, bool sheet)
    : Overlay(host)
    , screen_(screen)
    , sheet_(sheet)
{
    setBackgroundColor(sheet ? QColor(0, 0, 0, 100) : QColor(Qt::transparent));
}

ModalLayer::~ModalLayer()
{
    // The screen owns its view.
    if (screen_ && screen_->isViewLoaded() && screen_->view()->parentWidget() == this)
        screen_->view()->setParent(nullptr);
}

QRect ModalLayer::contentFrame() const
{
    if (!sheet_)
        return rect();
    QSize size = screen_ ? screen_->preferredContentSize() : QSize();
    if (size.isEmpty())
        size = QSize(ModalPresenter::sheetWidth, ModalPresenter::sheetHeight);
    // Capped at the layer less 20 points on each side and floored at zero: a 540 x 620 sheet in a
    // 500 x 800 layer becomes 460 x 620, at x = 20.
    size = size.boundedTo(rect().size() - QSize(40, 40)).expandedTo(QSize(0, 0));
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QRect ModalLayer::offscreenFrame() const
{
    const QRect r = contentFrame();
    // Moved down so its top sits on the layer's bottom edge, keeping its x and its size.
    return r.translated(0, height() - r.top());
}

void ModalLayer::hostResized()
{
    // Repositions only while the view is still this layer's child, not after a dismissal has
    // detached it.
    if (screen_ && screen_->isViewLoaded() && screen_->view()->parentWidget() == this)
        screen_->view()->setGeometry(contentFrame());
}

QWidget *ModalLayer::focusHome()
{
    if (screen_ && screen_->isViewLoaded() && screen_->view()->parentWidget() == this)
        return KeyFocus::lastIn(screen_->view(), screen_->keyScreen()->view());
    return this;
}

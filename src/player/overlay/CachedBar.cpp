#include "player/overlay/CachedBar.h"

#include <QLayout>
#include <QPaintEvent>
#include <QPainter>

CachedBar::CachedBar(QWidget *parent)
    : QWidget(parent)
{
}

void CachedBar::contentsChanged()
{
    if (taking_)
        return;
    stale_ = true;
    if (pictureQueued_ || !isVisible())
        return;
    pictureQueued_ = true;
    QMetaObject::invokeMethod(this, &CachedBar::takePicture, Qt::QueuedConnection);
}

void CachedBar::dropPicture()
{
    hasPicture_ = false;
    picture_ = QPixmap();
    // The style sheet's background is painted before the paint event, unless the bar says it
    // paints every pixel itself: from the picture, it does.
    setAttribute(Qt::WA_NoSystemBackground, false);
}

void CachedBar::takePicture()
{
    pictureQueued_ = false;
    if (!stale_ || !isVisible() || size().isEmpty())
        return;
    if (layout())
        layout()->activate();
    dropPicture();
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // Controls added since the last picture are watched too.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    taking_ = true;
    render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    taking_ = false;
    picture_ = picture;
    hasPicture_ = true;
    stale_ = false;
    setAttribute(Qt::WA_NoSystemBackground, true);
    update();
}

void CachedBar::paintEvent(QPaintEvent *event)
{
    if (!hasPicture_ || taking_)
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawPixmap(0, 0, picture_);
    // The controls are painted right after the bar, in the same pass.
    controlsCovered_ = true;
    if (!uncoverQueued_) {
        uncoverQueued_ = true;
        QMetaObject::invokeMethod(this, [this] {
            uncoverQueued_ = false;
            controlsCovered_ = false;
        }, Qt::QueuedConnection);
    }
}

bool CachedBar::changesLooks(QEvent::Type type)
{
    switch (type) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::LayoutRequest:
    case QEvent::EnabledChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::LanguageChange:
    case QEvent::Polish:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::StyleAnimationUpdate:
        return true;
    default:
        return false;
    }
}

bool CachedBar::event(QEvent *event)
{
    // A picture of another size, or of controls changed while hidden, is no picture to show.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Hide)
        dropPicture();
    if (changesLooks(event->type()))
        contentsChanged();
    return QWidget::event(event);
}

bool CachedBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        // The picture already holds this control as it looks now.
        return hasPicture_ && controlsCovered_ && !taking_ && watched != this;
    if (changesLooks(event->type()))
        contentsChanged();
    return false;
}

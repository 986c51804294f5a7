/*
 * A black container that lays the picture view out edge to edge and owns the playbin engine
 * drawing into it; the gravity decides whether that view fits, fills or stretches the picture.
 */
#include "player/gstreamer/APLPlayerView.h"

#include "player/gstreamer/GstEngine.h"
#include "player/VideoPictureWidget.h"

#include <QPalette>
#include <QResizeEvent>
#include <QVBoxLayout>

APLPlayerView::APLPlayerView(QWidget *parent)
    : QWidget(parent)
    , picture_(new VideoPictureWidget(this))
{
    resize(100, 100);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture_);
    // Made after the picture view, which it is handed to draw into.
    player_ = std::make_unique<GstEngine>(picture_);
}

APLPlayerView::~APLPlayerView()
{
    // Cuts the streaming threads off from the picture view before it goes with the other children.
    player_.reset();
}

void APLPlayerView::setVideoGravity(const QString &gravity)
{
    // Resize stretches by giving the picture the view's own ratio, kept current by resizeEvent;
    // the other gravities clear that ratio so the picture's own is shown.
    gravity_ = gravity == ResizeAspectFill || gravity == Resize ? gravity : ResizeAspect;
    picture_->setFill(gravity_ == ResizeAspectFill);
    if (gravity_ == Resize)
        applyStretch();
    else
        picture_->setAspectRatio(QString());
}

void APLPlayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (gravity_ == Resize)
        applyStretch();
}

// Stretching is showing the picture at the view's own proportions.
void APLPlayerView::applyStretch()
{
    // A 1280x720 view gives "1280:720", about 1.778; an empty view keeps the last ratio.
    if (width() > 0 && height() > 0)
        picture_->setAspectRatio(QStringLiteral("%1:%2").arg(width()).arg(height()));
}

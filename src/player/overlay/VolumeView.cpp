/*
 * Keeps a 0–100 slider in step with a SystemVolume. Each user change writes value/100 to the
 * volume. refresh reads the volume back times 100 with signals blocked, so reading never writes it
 * again. The slider is placed through the virtual volumeSliderRectForBounds on every resize and
 * show.
 */
#include "player/overlay/VolumeView.h"

#include "player/SystemVolume.h"

#include <QSignalBlocker>
#include <QSlider>
#include <cmath>

VolumeView::VolumeView(std::unique_ptr<SystemVolume> volume, QWidget *parent)
    : QWidget(parent)
    , volume_(std::move(volume))
    , slider_(new QSlider(Qt::Horizontal, this))
{
    slider_->setObjectName(QStringLiteral("volumeSlider"));
    slider_->setRange(0, 100);
    slider_->setFocusPolicy(Qt::NoFocus);
    // Every change the user makes (drag, click on the track, keys); refresh() changes it silently.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (volume_)
            volume_->setVolume(float(value) / 100.0f);
    });
    refresh();
}

VolumeView::~VolumeView() = default;

QRect VolumeView::volumeSliderRectForBounds(const QRect &bounds) const
{
    const int height = slider_->sizeHint().height();
    return QRect(bounds.left(), bounds.top() + (bounds.height() - height) / 2, bounds.width(), height);
}

void VolumeView::refresh()
{
    // While the user holds the thumb, the shown value is left alone so it does not jump under the
    // finger.
    if (!volume_ || slider_->isSliderDown())
        return;
    const QSignalBlocker quiet(slider_);
    // A volume of 0.456 shows as 46.
    slider_->setValue(int(std::lround(volume_->volume() * 100)));
}

void VolumeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    slider_->setGeometry(volumeSliderRectForBounds(rect()));
}

void VolumeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    slider_->setGeometry(volumeSliderRectForBounds(rect()));
    // Picks up any change made while the view was hidden.
    refresh();
}

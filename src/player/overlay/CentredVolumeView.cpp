/*
 * Shifts the base view's slider rectangle up by raisedBy points, size unchanged.
 */
#include "player/overlay/CentredVolumeView.h"

QRect CentredVolumeView::volumeSliderRectForBounds(const QRect &bounds) const
{
    return VolumeView::volumeSliderRectForBounds(bounds).translated(0, -raisedBy);
}

#pragma once

#include "player/overlay/VolumeView.h"

// The volume view with its slider 5 points higher than the plain one's, for controls laid out
// around the slider's visual centre rather than its frame. Nothing in the application uses it yet.
class CentredVolumeView final : public VolumeView
{
    Q_OBJECT
public:
    using VolumeView::VolumeView;

    static constexpr int raisedBy = 5;

    QRect volumeSliderRectForBounds(const QRect &bounds) const override;
};

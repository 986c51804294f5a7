#pragma once

#include <QRect>
#include <QWidget>
#include <memory>

class QSlider;
class SystemVolume;

// The desktop's volume view: one slider across the view that shows and sets the player's output
// volume. Subclasses may place the slider elsewhere in the view. Main thread only.
class VolumeView : public QWidget
{
    Q_OBJECT
public:
    explicit VolumeView(std::unique_ptr<SystemVolume> volume, QWidget *parent = nullptr);
    ~VolumeView() override;

    QSlider *volumeSlider() const { return slider_; }
    // The slider's place in the view's bounds: the whole width at its own height, centred vertically.
    virtual QRect volumeSliderRectForBounds(const QRect &bounds) const;
    // Shows the volume as it is now (it may have been changed elsewhere).
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<SystemVolume> volume_;
    QSlider *slider_;
};

#pragma once
#include <QString>
#include <QWidget>
#include <memory>

class GstEngine;
class VideoPictureWidget;

// The platform player's own view: a black view whose picture comes from the playbin engine it
// holds, shown with a video gravity. The engine lives and dies with the view, so no picture is
// ever written into a view that has gone.
class APLPlayerView final : public QWidget
{
    Q_OBJECT
public:
    // The gravity names, as stored in the user's settings.
    static inline const QString ResizeAspect = QStringLiteral("AVLayerVideoGravityResizeAspect");
    static inline const QString ResizeAspectFill = QStringLiteral("AVLayerVideoGravityResizeAspectFill");
    static inline const QString Resize = QStringLiteral("AVLayerVideoGravityResize");

    explicit APLPlayerView(QWidget *parent = nullptr);
    ~APLPlayerView() override;

    GstEngine *player() const { return player_.get(); }
    VideoPictureWidget *picture() const { return picture_; }

    // Resize-aspect fits the picture inside the view, resize-aspect-fill fills the view cutting
    // off what overflows, resize stretches the picture to the view. An unknown name fits.
    void setVideoGravity(const QString &gravity);
    QString videoGravity() const { return gravity_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyStretch();

    VideoPictureWidget *picture_;
    std::unique_ptr<GstEngine> player_;
    QString gravity_ = ResizeAspect;
};

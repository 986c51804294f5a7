#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

// Shows an image, or its highlighted image while highlighted, placed by a content mode.
class ImageView : public View
{
    Q_OBJECT
public:
    // The platform's content modes, by number.
    enum class ContentMode {
        ScaleToFill = 0, ScaleAspectFit = 1, ScaleAspectFill = 2, Redraw = 3, Center = 4,
        Top = 5, Bottom = 6, Left = 7, Right = 8, TopLeft = 9, TopRight = 10, BottomLeft = 11, BottomRight = 12
    };

    explicit ImageView(QWidget *parent = nullptr);
    // Sized to the image.
    explicit ImageView(const Image &image, QWidget *parent = nullptr);

    Image image() const { return image_; }
    void setImage(const Image &image);
    Image highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(const Image &image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    ContentMode contentMode() const { return mode_; }
    void setContentMode(ContentMode mode);

    // The image's size; none without an image.
    QSize intrinsicContentSize() const override;
    // Where the image is drawn for the bounds and the content mode.
    QRectF imageRect(const Image &image) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Image image_;
    Image highlightedImage_;
    bool highlighted_ = false;
    ContentMode mode_ = ContentMode::ScaleToFill;
};

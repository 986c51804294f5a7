#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

#include <QMap>
#include <QMargins>

class Label;

// A push button of the platform's custom kind: per-state title, title colour, image and
// background image (stretchable images make nine-slice backgrounds), content and title insets,
// an optional glow while highlighted. States fall back to Normal when one has nothing set.
// The image sits left of the title; both are centred in the content rectangle.
class Button : public Control
{
    Q_OBJECT
public:
    explicit Button(QWidget *parent = nullptr);
    explicit Button(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title, unsigned state = Normal);
    QString title(unsigned state = Normal) const;
    QString currentTitle() const;
    void setTitleColor(const QColor &colour, unsigned state = Normal);
    QColor titleColor(unsigned state = Normal) const;
    QColor currentTitleColor() const;

    void setImage(const Image &image, unsigned state = Normal);
    Image image(unsigned state = Normal) const;
    Image currentImage() const;
    void setBackgroundImage(const Image &image, unsigned state = Normal);
    Image backgroundImage(unsigned state = Normal) const;
    Image currentBackgroundImage() const;

    // The label showing the current title: its font, shrinking and line settings are the button's.
    Label *titleLabel() const { return titleLabel_; }

    QMargins contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const QMargins &insets);
    QMargins titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const QMargins &insets);
    QMargins imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const QMargins &insets);

    // A white glow over the button while it is highlighted.
    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool shows);
    // Darkens the image while highlighted when no highlighted image is set (on at first).
    bool adjustsImageWhenHighlighted() const { return adjustsImage_; }
    void setAdjustsImageWhenHighlighted(bool adjusts);
    // Centre (the platform's 4) at first.
    int imageContentMode() const { return imageMode_; }
    void setImageContentMode(int mode);

    QSize intrinsicContentSize() const override;
    // Where the title and image go for the bounds, as laid out.
    QRect titleRect() const;
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void stateDidChange() override;
    void tintColorDidChange() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template<class T>
    T forState(const QMap<unsigned, T> &map, unsigned state) const;
    void refresh();
    void layoutTitle();

    Label *titleLabel_;
    QMap<unsigned, QString> titles_;
    QMap<unsigned, QColor> titleColors_;
    QMap<unsigned, Image> images_;
    QMap<unsigned, Image> backgrounds_;
    QMargins contentInsets_;
    QMargins titleInsets_;
    QMargins imageInsets_;
    bool showsTouch_ = false;
    bool adjustsImage_ = true;
    int imageMode_ = 4;
};

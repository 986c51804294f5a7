#pragma once

#include <QColor>
#include <QPainterPath>
#include <QWidget>

class QGraphicsOpacityEffect;

// The base of the layer's views: a widget with the platform view's everyday properties — alpha
// (which fades the view and everything in it), background colour, tag, tint colour inherited from
// the nearest ancestor that sets one, rounded corners, a border and clipping to the corners.
class View : public QWidget
{
    Q_OBJECT
public:
    explicit View(QWidget *parent = nullptr);

    qreal alpha() const { return alpha_; }
    void setAlpha(qreal alpha);

    // Invalid (the default) is a clear background.
    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor &colour);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // The colour set here, else the nearest View ancestor's, else the system blue.
    QColor tintColor() const;
    void setTintColor(const QColor &colour);
    static QColor defaultTintColor();

    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);
    qreal borderWidth() const { return borderWidth_; }
    QColor borderColor() const { return borderColor_; }
    void setBorder(qreal width, const QColor &colour);
    // Whether children are clipped to the rounded corners (they are always clipped to the bounds).
    bool clipsToBounds() const { return clips_; }
    void setClipsToBounds(bool clips);

    // The size the view wants from its content; invalid (-1) in a dimension it has no wish for.
    virtual QSize intrinsicContentSize() const;
    // The size hint is the intrinsic size, unless a layout constraint asks for another in a
    // dimension (-1: none).
    QSize sizeHint() const override;
    void setPreferredSize(Qt::Orientation orientation, int length);
    int preferredSize(Qt::Orientation orientation) const;

    // The platform's springs and struts (see Autoresizing): 0 (none) at first.
    unsigned autoresizingMask() const;
    void setAutoresizingMask(unsigned mask);
    enum AutoresizingMask : unsigned {
        FlexibleLeftMargin = 1, FlexibleWidth = 2, FlexibleRightMargin = 4,
        FlexibleTopMargin = 8, FlexibleHeight = 16, FlexibleBottomMargin = 32
    };

    // The first View ancestor (or this) that answers to T.
    template<class T>
    T *ancestor()
    {
        for (QWidget *w = this; w; w = w->parentWidget()) {
            if (auto *t = qobject_cast<T *>(w))
                return t;
        }
        return nullptr;
    }

signals:
    void tintColorChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Called when the inherited tint may have changed.
    virtual void tintColorDidChange();
    // The rounded outline of the bounds (a plain rectangle without corners).
    QPainterPath outlinePath() const;

private:
    void updateMask();
    void notifyTintChange();

    qreal alpha_ = 1.0;
    QColor background_;
    int tag_ = 0;
    QColor tint_;
    qreal cornerRadius_ = 0;
    qreal borderWidth_ = 0;
    QColor borderColor_ = Qt::black;
    bool clips_ = false;
    QSize preferred_{-1, -1};
    QGraphicsOpacityEffect *opacity_ = nullptr;
};

#pragma once

#include "platform/ui/Control.h"

// An on/off switch (51 x 31 points). A tap flips it, sliding the thumb, and sends value-changed;
// setting it in code sends nothing.
class Switch : public Control
{
    Q_OBJECT
public:
    explicit Switch(QWidget *parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);

    // The track colour when on; green at first.
    QColor onTintColor() const { return onTint_; }
    void setOnTintColor(const QColor &colour);
    // 0 (off) to 1 (on): where the thumb is drawn.
    qreal thumbPosition() const { return thumb_; }

    QSize intrinsicContentSize() const override;

signals:
    void toggled(bool on);

protected:
    void touchEndedInside() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void moveThumb(bool animated);

    bool on_ = false;
    qreal thumb_ = 0;
    QColor onTint_ = QColor(76, 217, 100);
    quint64 animation_ = 0;
};

#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <QList>
#include <functional>

class Button;

// A bar of buttons side by side on one stretched background image, with a separator image between
// neighbours: each button has a title, an image (and one for its pressed look) and its own action.
// The buttons are ordinary controls: a click, or Space/Return on the focused one, runs the action.
// Main thread only.
class SegmentedBar : public View
{
    Q_OBJECT
public:
    explicit SegmentedBar(QWidget *parent = nullptr);

    void setBarBackgroundImage(const Image &image);
    void setSeparatorImage(const Image &image);
    // The title colours: normal, and while highlighted or selected.
    void setTitleColors(const QColor &normal, const QColor &pressed);
    void setTitleFont(const QFont &font);

    Button *addSegment(const QString &title, const Image &image, const Image &pressedImage,
                       std::function<void()> action);
    QList<Button *> segments() const { return segments_; }

    QSize intrinsicContentSize() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutSegments();
    void styleSegment(Button *button);

    Image background_;
    Image separator_;
    QColor normalColour_ = Qt::white;
    QColor pressedColour_ = Qt::white;
    QFont font_;
    QList<Button *> segments_;
};

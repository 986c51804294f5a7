#pragma once

#include "platform/ui/Control.h"

#include <memory>

class QPainter;

// A small chevron (or tick) drawn in any colour, for use as a cell's accessory view: in its
// accessory colour normally (black when none is set), in its highlighted colour while highlighted
// (white when none is set).
class CustomColouredDisclosure : public Control
{
    Q_OBJECT
public:
    static constexpr int Side = 15;

    explicit CustomColouredDisclosure(QWidget *parent = nullptr);

    // A new 15 x 15 chevron of that colour.
    static std::shared_ptr<CustomColouredDisclosure> accessoryWithColor(const QColor &colour);

    QColor accessoryColor() const;
    void setAccessoryColor(const QColor &colour);
    QColor highlightedColor() const;
    void setHighlightedColor(const QColor &colour);
    bool check() const { return check_; }
    void setCheck(bool check);

    QSize intrinsicContentSize() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void stateDidChange() override;

private:
    void drawChevron(QPainter &painter);
    void drawCheck(QPainter &painter);
    QColor strokeColour() const;

    QColor accessoryColor_;
    QColor highlightedColor_;
    bool check_ = false;
};

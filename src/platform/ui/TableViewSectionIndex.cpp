/*
 * Draws the section index titles in an evenly spaced block centred down the strip and maps pointer
 * positions to titles. A press starts tracking and reports the title under the pointer. Dragging
 * with the left button reports each new title reached, and a release stops tracking. The strip is
 * filled with the tracking colour while pressed, else the strip colour.
 */
#include "platform/ui/TableViewSectionIndex.h"

#include "platform/ui/Fonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {
constexpr qreal maxLineHeight = 16;
}

TableViewSectionIndex::TableViewSectionIndex(QWidget *parent) : View(parent)
{
    setFont(Fonts::boldSystemFont(11));
}

void TableViewSectionIndex::setTitles(const QStringList &titles)
{
    titles_ = titles;
    update();
}

void TableViewSectionIndex::setTitleTapped(std::function<void(int)> tapped)
{
    tapped_ = std::move(tapped);
}

void TableViewSectionIndex::setTitleColor(const QColor &colour)
{
    titleColour_ = colour;
    update();
}

void TableViewSectionIndex::setStripColor(const QColor &colour)
{
    strip_ = colour;
    update();
}

void TableViewSectionIndex::setTrackingColor(const QColor &colour)
{
    tracking_ = colour;
    update();
}

qreal TableViewSectionIndex::lineHeight() const
{
    if (titles_.isEmpty())
        return 0;
    // Each title's share of the height, capped at 16: height 200 with 26 titles gives about 7.7;
    // with 5 titles 40 is capped to 16.
    return std::min(maxLineHeight, qreal(height()) / titles_.size());
}

int TableViewSectionIndex::indexAt(const QPoint &point) const
{
    const qreal line = lineHeight();
    if (line <= 0)
        return -1;
    // The titles' block is centred: height 200 and 5 titles of 16 leave top = (200 − 80) / 2 = 60.
    const qreal top = (height() - line * titles_.size()) / 2;
    const int index = int((point.y() - top) / line);
    return std::clamp(index, 0, int(titles_.size()) - 1);
}

void TableViewSectionIndex::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    QPainter painter(this);
    // An invalid tracking colour keeps the strip colour while pressed; an invalid strip colour
    // leaves the strip unfilled.
    const QColor fill = trackingActive_ && tracking_.isValid() ? tracking_ : strip_;
    if (fill.isValid())
        painter.fillRect(rect(), fill);
    painter.setPen(titleColour_.isValid() ? titleColour_ : tintColor());
    painter.setFont(font());
    const qreal line = lineHeight();
    const qreal top = (height() - line * titles_.size()) / 2;
    for (int i = 0; i < titles_.size(); ++i)
        painter.drawText(QRectF(0, top + i * line, width(), line), Qt::AlignCenter, titles_.at(i));
}

void TableViewSectionIndex::track(const QPoint &point)
{
    const int index = indexAt(point);
    // Reports a title only when it differs from the last one reported, so a drag within one title
    // reports it once.
    if (index < 0 || index == lastIndex_)
        return;
    lastIndex_ = index;
    if (tapped_)
        tapped_(index);
}

void TableViewSectionIndex::mousePressEvent(QMouseEvent *event)
{
    // Cleared so a press on the title just reported reports it again.
    lastIndex_ = -1;
    trackingActive_ = true;
    update();
    track(event->position().toPoint());
    event->accept();
}

void TableViewSectionIndex::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        track(event->position().toPoint());
    event->accept();
}

void TableViewSectionIndex::mouseReleaseEvent(QMouseEvent *event)
{
    lastIndex_ = -1;
    trackingActive_ = false;
    update();
    event->accept();
}

#pragma once

#include <QScrollArea>
#include <QSize>

// A scroll view whose content is never smaller than a minimum size: the content takes the view's
// size, grown to the minimum, and each scroll bar shows exactly when the view is smaller than the
// minimum in its direction (decided on the next turn of the loop, after the new size has settled).
// Main thread only. Nothing in the application uses it yet.
class MinSizeScrollView final : public QScrollArea
{
    Q_OBJECT
public:
    explicit MinSizeScrollView(QWidget *parent = nullptr);

    QSize minContentSize() const { return minContentSize_; }
    // Stores the size and lays the content out again for the current size.
    void setMinContentSize(const QSize &size);
    QSize contentSize() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sizeContent();
    void updateScrollbars();

    QSize minContentSize_{0, 0};
};

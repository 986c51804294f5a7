#pragma once

#include "platform/ui/Overlay.h"

#include <QPointer>

class Screen;

// A frameless panel showing a screen next to an anchor rectangle of a view, over a transparent
// layer on the window: a click outside the panel, or Escape that the content leaves unhandled,
// dismisses it (didDismiss follows); so does dismiss(). The panel sits below the anchor when there is room, else above it. Main thread only.
class Popover final : public Overlay
{
    Q_OBJECT
public:
    // Arrow directions (which way the panel may point to its anchor); 0 means any.
    enum Arrow : unsigned { ArrowUp = 1, ArrowDown = 2, ArrowLeft = 4, ArrowRight = 8, ArrowAny = 15 };

    explicit Popover(Screen *content, QWidget *window);
    ~Popover() override;

    Screen *content() const { return content_; }
    QSize contentSize() const { return size_; }
    void setContentSize(const QSize &size, bool animated);
    // rect is in view's coordinates.
    void presentFromRect(const QRect &rect, QWidget *view, unsigned arrows, bool animated);
    void dismiss(bool animated);
    bool isPresented() const { return presented_; }
    // The panel holding the content (for tests).
    QWidget *panel() const { return panel_; }

    static constexpr int defaultWidth = 320;
    static constexpr int defaultHeight = 480;

signals:
    // Dismissed by a click outside (not by dismiss()).
    void didDismiss();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void tappedOutside() override;
    void hostResized() override;

private:
    QRect panelFrame() const;

    QPointer<Screen> content_;
    View *panel_;
    QSize size_{defaultWidth, defaultHeight};
    QRect anchor_; // in this layer's coordinates
    unsigned arrows_ = ArrowAny;
    bool presented_ = false;
};

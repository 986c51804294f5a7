#pragma once

#include "platform/ui/View.h"

#include <QPointer>

// A view covering the whole of another widget (a window for alerts and sheets, any view for a
// HUD) and following its size. It takes the mouse so nothing underneath is pressed while it is
// up, without blocking the event loop, and keeps Tab among its own controls. While it is the top
// one over its host, nothing underneath keeps the focus (a screen under it that takes the focus
// as it settles gives it back) and the focus does not fall out of it to nowhere (a focused button
// replaced, a field given up): it goes back where it was in the overlay, else to focusHome().
// An overlay that takes no mouse (it is leaving) keeps no focus either; once hidden it gives the
// keys back where they were before it came.
class Overlay : public View
{
    Q_OBJECT
public:
    explicit Overlay(QWidget *host);

    QWidget *host() const { return host_; }
    // Fades in (animated) and takes the keyboard focus.
    void present(bool animated);
    // Fades out (animated), then hides; completion runs once it is hidden.
    void fadeOut(bool animated, std::function<void()> completion);

    static constexpr double fadeDuration = 0.2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // A press on the overlay outside its content.
    virtual void tappedOutside();
    // Where the focus goes back to when it has fallen to nowhere: the overlay itself by default.
    virtual QWidget *focusHome();
    virtual void hostResized();

private:
    void keepFocus(QWidget *from);
    bool isTopOverlay() const;
    // Whether a widget lies under the overlay: in its host, not in the overlay.
    bool isCovered(const QWidget *widget) const;

    QPointer<QWidget> host_;
    // Where the keys were when it came up, for giving them back as it goes.
    QPointer<QWidget> keysBefore_;
    bool pressed_ = false;
    quint64 fade_ = 0;
};

#pragma once

#include "platform/ui/View.h"

#include <QPointer>

class FirstFrameWatch;
class Screen;

// A top-level window showing one root screen, whose appearance follows the window being shown and
// hidden. The root has appeared once the window is on screen: the first time the window is shown,
// after its first frame; later at once. One window is the key window: alerts, sheets, banners and
// HUDs go over it.
class Window : public View
{
    Q_OBJECT
public:
    explicit Window(QWidget *parent = nullptr);
    ~Window() override;

    Screen *rootScreen() const;
    // The root's view fills the window; the former root disappears and the new one appears
    // when the window is shown.
    void setRootScreen(Screen *screen);

    // Shows the window and makes it the key window.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    // The key window; else the active window; else the first visible top-level widget; else null.
    static QWidget *keyWindow();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The root's appearance waiting for the first frame ends now (the window goes, or the root
    // changes, before that frame).
    void endFirstAppearance();

    QPointer<Screen> root_;
    FirstFrameWatch *firstFrame_ = nullptr;
    bool framed_ = false;
};

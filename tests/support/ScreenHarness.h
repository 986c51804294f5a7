#pragma once

#include <QSize>
#include <QString>
#include <memory>

class ModalPresenter;
class QSNavigationController;
class QWidget;
class Screen;
class Window;

// A window for screen tests: a navigation stack over a plain root screen, with a modal presenter
// installed, shown offscreen at a given size. Screens are pushed onto the stack or presented from
// it as the application does. The stack and the root go with the harness; shared screens do not.
class ScreenHarness
{
public:
    explicit ScreenHarness(const QSize &size);
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness &) = delete;
    ScreenHarness &operator=(const ScreenHarness &) = delete;

    Window *window() const { return window_.get(); }
    QSNavigationController *navigation() const { return nav_; }

    // Pushed without animation, the bar shown.
    void push(Screen *screen);
    // Presented in a stack of its own, as the settings screen presents its modal screens.
    void presentInStack(Screen *screen);
    // Takes everything off the stack but its root, and any presented screen away.
    void unwind();
    // Writes <name>-phone.png or -tablet.png (by the window's width) of the window.
    bool screenshot(const QString &name) const;

private:
    std::unique_ptr<Window> window_;
    std::unique_ptr<ModalPresenter> presenter_;
    QSNavigationController *nav_ = nullptr;
    Screen *root_ = nullptr;
};

#pragma once

#include <functional>

class Screen;

// Shows screens modally over others; the application shell installs one at start-up.
class ScreenPresenter
{
public:
    virtual ~ScreenPresenter() = default;

    // Puts screen over presenting (which stays below); the presenter calls
    // Screen::setPresentation() and runs the appearance transitions.
    virtual void present(Screen *presenting, Screen *screen, bool animated, std::function<void()> completion) = 0;
    // Takes the screen presented by presenting away.
    virtual void dismiss(Screen *presenting, bool animated, std::function<void()> completion) = 0;

    // Null when none is installed.
    static ScreenPresenter *current();
    static void setCurrent(ScreenPresenter *presenter);
};

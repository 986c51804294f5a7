/*
 * A View that answers its responsible Screen from an explicitly set pointer, or else by walking up
 * its parent widgets.
 */
#include "foundation/UIViewWithParentViewController.h"

#include "platform/ui/Screen.h"

UIViewWithParentViewController::UIViewWithParentViewController(QWidget *parent)
    : View(parent)
{
}

UIViewWithParentViewController::~UIViewWithParentViewController() = default;

Screen *UIViewWithParentViewController::useThisParentViewController() const
{
    return screen_;
}

void UIViewWithParentViewController::setUseThisParentViewController(Screen *screen)
{
    screen_ = screen;
}

Screen *UIViewWithParentViewController::parentViewController() const
{
    // The set screen is held through QPointer, so once that screen is destroyed it reads null and
    // the search through the parents takes over.
    if (screen_)
        return screen_;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        // The first ancestor that either implements the interface or is a screen's view decides.
        // An ancestor implementing the interface answers even when its own answer is null.
        if (const auto *named = dynamic_cast<const QS_NeedsParentViewController *>(w))
            return named->parentViewController();
        if (Screen *screen = Screen::screenForView(w))
            return screen;
    }
    return nullptr;
}

#pragma once

class Screen;

// A view that can name the screen responsible for it.
class QS_NeedsParentViewController
{
public:
    virtual ~QS_NeedsParentViewController();
    virtual Screen *parentViewController() const = 0;
};

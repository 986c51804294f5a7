#pragma once

// What a progress HUD tells the one who showed it.
class ProgressHUDDelegate
{
public:
    virtual ~ProgressHUDDelegate();

    // The user cancelled the wait with the HUD's close button.
    virtual void hudDidCancel() = 0;
};

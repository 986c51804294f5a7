#pragma once

// What the layer asks of the device profile: phone or tablet, the interface's orientation, and
// the screen's scale (pixels per point).
class UiDevice
{
public:
    static bool isPad();
    // Whether the interface is laid out in a landscape orientation (3 or 4).
    static bool isLandscape();
    static double screenScale();
    // The height of a status bar laid over the top of the window: none on a desktop.
    static double statusBarHeight() { return 0; }
};

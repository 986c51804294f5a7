#pragma once

#include <functional>

// What the layer needs to know about the device it imitates: phone or tablet, portrait or
// landscape, and the screen's scale (pixels per point).
class UiDevice
{
public:
    enum class Idiom { Phone, Pad };

    static Idiom idiom();
    static bool isPad() { return idiom() == Idiom::Pad; }
    // Whether the key window is wider than tall.
    static bool isLandscape();
    // The primary screen's device pixel ratio (1 offscreen).
    static double screenScale();

    // Where the idiom comes from; the default answers Phone unless REELCAST_DEVICE is "pad".
    // The device profile installs its own source at start-up.
    static void setIdiomSource(std::function<Idiom()> source);
};

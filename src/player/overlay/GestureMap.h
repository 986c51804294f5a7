#pragma once

#include <QString>
#include <QVariantMap>

// The player's configurable gestures: the stored gesture map "QSGestureActions" (gesture code
// as decimal text → action code) and the table of gestures. The gesture list screen,
// GesturesViewController, offers these as its own class operations; the overlay uses them here.
class GestureMap
{
public:
    static constexpr const char *kGestureActionsKey = "QSGestureActions";

    // Gesture codes: 1-4 taps, 10-21 swipes; 5-9 name no gesture.
    enum Gesture : int {
        Tap = 1,
        DoubleTap = 2,
        TwoFingerTap = 3,
        ThreeFingerTap = 4,
        SwipeLeft = 10,
        SwipeRight = 11,
        SwipeDown = 12,
        SwipeUp = 13,
        TwoFingerSwipeLeft = 14,
        TwoFingerSwipeRight = 15,
        TwoFingerSwipeDown = 16,
        TwoFingerSwipeUp = 17,
        ThreeFingerSwipeLeft = 18,
        ThreeFingerSwipeRight = 19,
        ThreeFingerSwipeDown = 20,
        ThreeFingerSwipeUp = 21,
    };

    // The action stored for the gesture, 0 when absent.
    static int actionForGesture(int gesture);
    // Stores the default map as the whole value of "QSGestureActions".
    static void resetGestures();
    static QVariantMap defaultGestureMap();
    // The gesture's name and icon file; empty for codes that name no gesture.
    static QString stringForGesture(int gesture);
    static QString iconForGesture(int gesture);
    // The opposite swipe of a swipe code (an even code pairs with the next); 0 for other codes.
    static int pairedGesture(int gesture);
    // Copies the stored map (or starts an empty one), sets the gesture's action, stores it whole.
    static void setAction(int action, int gesture);
};

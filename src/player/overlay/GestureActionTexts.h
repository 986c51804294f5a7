#pragma once

#include <QString>

// The player's gesture actions: their codes, the texts that name them (shown in the action picker
// and as the overlay's messages) and the pairs of opposite actions. The action picker screen,
// GestureActionsVC, offers these as its own class operations.
class GestureActionTexts
{
public:
    enum Action : int {
        DoNothing = 1,
        ShowHideControls = 2,
        PlayPause = 3,
        GoToStart = 4,
        NormalSpeed = 5,
        MuteUnmute = 6,
        SmartSeekBackwards = 100,
        SmartSeekForwards = 101,
        // 102..113: skips of -/+ 3, 5, 10, 30, 60 and 300 s
        Slower = 200,
        Faster = 201,
        Darker = 202,
        Brighter = 203,
        // 300..305: volume -/+ 1, 5 and 10 percent
    };

    // The action's text; empty for codes that name no action.
    static QString stringForAction(int action);
    // "Skip +30 seconds", "Skip -5 minutes".
    static QString skipString(int seconds);
    // "Volume +5%", "Volume -10%".
    static QString volumeString(int percent);
    // The seconds a skip action (102..113) moves by; 0 for other codes.
    static int skipSeconds(int action);
    // The percent a volume action (300..305) changes by; 0 for other codes.
    static int volumePercent(int action);
    // The opposite action of a code from 100 on (an even code pairs with the next); 0 below 100.
    static int pairedAction(int action);
};

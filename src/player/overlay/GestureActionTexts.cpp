/*
 * Maps action codes to translated texts, turns the skip and volume code ranges into signed
 * amounts, and pairs opposite actions. Fixed actions come from a switch. Codes 102 to 113 and 300
 * to 305 become amounts by indexing a step table with half their offset. skipString and
 * volumeString then format those amounts.
 */
#include "player/overlay/GestureActionTexts.h"

#include <QCoreApplication>
#include <cstdlib>

namespace {
QString localized(const char *text)
{
    return QCoreApplication::translate("GestureActionsVC", text);
}

constexpr int kSkips[] = {3, 5, 10, 30, 60, 300};
constexpr int kVolumes[] = {1, 5, 10};

// An even code is the backwards/lower half of its pair.
int signedStep(int offset, const int *steps)
{
    // Each step covers two codes, negative then positive. Code 109 gives offset 7, which indexes
    // kSkips[3] = 30; being odd, it gives +30 s.
    const int step = steps[offset / 2];
    return offset % 2 == 0 ? -step : step;
}
} // namespace

int GestureActionTexts::skipSeconds(int action)
{
    // Example: code 104 gives offset 2, which indexes kSkips[1] = 5 and is even, so the result is
    // -5 s.
    return action >= 102 && action <= 113 ? signedStep(action - 102, kSkips) : 0;
}

int GestureActionTexts::volumePercent(int action)
{
    return action >= 300 && action <= 305 ? signedStep(action - 300, kVolumes) : 0;
}

QString GestureActionTexts::skipString(int seconds)
{
    // Zero takes the minus sign.
    const QString sign = seconds <= 0 ? QStringLiteral("-") : QStringLiteral("+");
    long amount = std::labs(long(seconds));
    QString unit = localized("seconds");
    // Only amounts above 60 become whole minutes: 300 gives 5 minutes, while 60 stays as seconds.
    if (amount > 60) {
        amount /= 60;
        unit = localized("minutes");
    }
    return QStringLiteral("%1 %2%3 %4").arg(localized("Skip"), sign, QString::number(amount), unit);
}

QString GestureActionTexts::volumeString(int percent)
{
    if (percent <= 0)
        return QStringLiteral("%1 %2%").arg(localized("Volume"), QString::number(percent));
    return QStringLiteral("%1 +%2%").arg(localized("Volume"), QString::number(percent));
}

QString GestureActionTexts::stringForAction(int action)
{
    switch (action) {
    // Code 0, which actionForGesture reports for an absent gesture, also reads as Do nothing.
    case 0:
    case DoNothing:
        return localized("Do nothing");
    case ShowHideControls:
        return localized("Show / hide controls");
    case PlayPause:
        return localized("Play / Pause");
    case GoToStart:
        return localized("Go to start");
    case NormalSpeed:
        return localized("Normal speed");
    case MuteUnmute:
        return localized("Mute / unmute");
    case SmartSeekBackwards:
        return QStringLiteral("%1 %2").arg(localized("Smart seek"), localized("backwards"));
    case SmartSeekForwards:
        return QStringLiteral("%1 %2").arg(localized("Smart seek"), localized("forwards"));
    case Slower:
        return localized("Slower");
    case Faster:
        return localized("Faster");
    case Darker:
        return localized("Decrease screen brightness");
    case Brighter:
        return localized("Increase screen brightness");
    default:
        break;
    }
    // Codes outside the switch are tried as a skip, then as a volume change; both helpers return 0
    // outside their ranges, and the empty string follows.
    if (const int seconds = skipSeconds(action))
        return skipString(seconds);
    if (const int percent = volumePercent(action))
        return volumeString(percent);
    return {};
}

int GestureActionTexts::pairedAction(int action)
{
    const bool paired = (action >= 100 && action <= 113) || (action >= 200 && action <= 203)
                        || (action >= 300 && action <= 305);
    if (!paired)
        return 0;
    // Even codes pair upwards and odd codes downwards: 112 gives 113, and 201 gives 200.
    return action % 2 == 0 ? action + 1 : action - 1;
}

/*
 * Supplies the set-up screen's texts, translated under the "SetupStrings" context, its download
 * address read from the standard settings, and its two style colours.
 */
#include "screens/SetupStrings.h"

#include "foundation/NSUserDefaultsQS.h"
#include "platform/QsFormat.h"
#include "screens/style/UIColorReelcast2Styling.h"

#include <QCoreApplication>

namespace {
QString text(const char *source)
{
    return QCoreApplication::translate("SetupStrings", source);
}
} // namespace

QString SetupStrings::linkAddress()
{
    const QString address = NSUserDefaultsQS::standardUserDefaults()->stringForKey(LinkAddressKey);
    // A missing or empty setting both fall back to the default address.
    return address.isEmpty() ? DefaultLinkAddress : address;
}

QString SetupStrings::iPadTitle()
{
    return text("Setting up Reelcast");
}

QString SetupStrings::mainTitle()
{
    return qsFormat("%@ %@", text("Welcome to"), QStringLiteral("Reelcast"));
}

QString SetupStrings::firstLine()
{
    // The two line breaks leave a blank line before the download prompt, which ends in a colon.
    return text("To use Reelcast, you'll need to run the helper on your PC or Mac.")
           + qsFormat("\n\n%@:", text("You can download the setup helper from"));
}

QColor SetupStrings::actionColour()
{
    return UIColorReelcast2Styling::blueReelcast();
}

QColor SetupStrings::textColour()
{
    return UIColorReelcast2Styling::greyReelcast();
}

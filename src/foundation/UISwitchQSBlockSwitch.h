#pragma once

#include <QString>

class Switch;

// A switch bound to a boolean of the standard settings.
namespace UISwitchQSBlockSwitch {

// Sets the switch from the setting, and stores the switch's state under the key whenever the user
// flips it.
void linkSwitchToPreference(Switch *control, const QString &key);

} // namespace UISwitchQSBlockSwitch

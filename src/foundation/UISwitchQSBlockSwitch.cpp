/*
 * Binds a switch to a boolean in the standard settings: the state is read once now and written
 * back on each value change.
 */
#include "foundation/UISwitchQSBlockSwitch.h"

#include "foundation/UIControlQSBlockButton.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Switch.h"

#include <QPointer>

namespace UISwitchQSBlockSwitch {

void linkSwitchToPreference(Switch *control, const QString &key)
{
    if (!control)
        return;
    control->setOn(SettingsStore::standard().boolForKey(key));
    // The closure holds a weak pointer, so a call after the switch is destroyed writes nothing.
    QPointer<Switch> weak(control);
    UIControlQSBlockButton::setBlock(
        control,
        [weak, key] {
            if (weak)
                SettingsStore::standard().setBool(weak->isOn(), key);
        },
        ControlEvent::ValueChanged);
}

} // namespace UISwitchQSBlockSwitch

#pragma once

#include "platform/ui/ControlEvents.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class Control;

// The closures of one control, by events mask; attached to the control (its child) on first use.
// It is the control's target for each mask under the action named "doEvent<mask>:".
class QSBlockButtonBlockHolder : public QObject
{
    Q_OBJECT
public:
    using Block = std::function<void()>;

    explicit QSBlockButtonBlockHolder(Control *control);

    // The control's holder, made and attached on first use.
    static QSBlockButtonBlockHolder *holderFor(Control *control);

    // Stores the closure under exactly this mask (replacing an earlier one) and registers for it.
    void setBlock(Block block, ControlEvents events, Control *button);
    // Runs the closure stored under the mask, if any, as the user's doing.
    void doBlockForControlEvents(ControlEvents events);
    // Answers a message by its operation name: "doEvent<number>:" runs the closure stored under
    // that number and answers true; any other name is not understood (false).
    bool performAction(const QString &operation, QObject *sender);

    // The masks closures are stored under, as decimal text.
    QStringList keys() const { return blockDictionary_.keys(); }

private:
    QHash<QString, Block> blockDictionary_; // mask as decimal text → closure
};

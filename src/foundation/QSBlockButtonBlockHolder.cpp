/*
 * Keeps one control's closures keyed by event mask as decimal text, in a holder attached as the
 * control's child. Storing a closure with a control also makes the holder a target for that mask;
 * each event goes through performAction with an operation name that encodes the mask, which is
 * parsed back to find and run the closure.
 */
#include "foundation/QSBlockButtonBlockHolder.h"

#include "platform/UserInitiatedScope.h"
#include "platform/ui/Control.h"

namespace {
const QString operationPrefix = QStringLiteral("doEvent");
} // namespace

QSBlockButtonBlockHolder::QSBlockButtonBlockHolder(Control *control)
    : QObject(control)
{
}

QSBlockButtonBlockHolder *QSBlockButtonBlockHolder::holderFor(Control *control)
{
    if (!control)
        return nullptr;
    // Only direct children are searched, so repeated calls reuse one holder.
    if (auto *holder = control->findChild<QSBlockButtonBlockHolder *>(QString(), Qt::FindDirectChildrenOnly))
        return holder;
    return new QSBlockButtonBlockHolder(control);
}

void QSBlockButtonBlockHolder::setBlock(Block block, ControlEvents events, Control *button)
{
    // The exact mask is the key: a closure set for two events together is not found under either
    // event alone.
    const QString key = QString::number(events);
    blockDictionary_.insert(key, std::move(block));
    // Without a control the closure is stored but nothing is registered to call it.
    if (!button)
        return;
    // For a mask of 64 the name is "doEvent64:".
    const QString operation = operationPrefix + key + QLatin1Char(':');
    button->addTarget(this, events, [this, operation, button] { performAction(operation, button); });
}

void QSBlockButtonBlockHolder::doBlockForControlEvents(ControlEvents events)
{
    const Block block = blockDictionary_.value(QString::number(events));
    if (!block)
        return;
    // A control's closure runs because the user pressed it: outside opens are allowed in it.
    UserInitiatedScope scope;
    block();
}

bool QSBlockButtonBlockHolder::performAction(const QString &operation, QObject *sender)
{
    Q_UNUSED(sender)
    if (!operation.startsWith(operationPrefix))
        return false;
    QString number = operation.mid(operationPrefix.size());
    if (number.endsWith(QLatin1Char(':')))
        number.chop(1);
    bool ok = false;
    // A prefixed name with no number, such as "doEventx:", runs nothing yet still answers true.
    const ControlEvents events = number.toULongLong(&ok);
    if (ok)
        doBlockForControlEvents(events);
    return true;
}

/*
 * Ties one closure to a gesture recogniser through a child holder, which is added as the
 * recogniser's target when made, so each recognition calls doBlock.
 */
#include "foundation/QSBlockActionBlockHolder.h"

#include "platform/ui/GestureRecognizer.h"

QSBlockActionBlockHolder::QSBlockActionBlockHolder(GestureRecognizer *recognizer)
    : QObject(recognizer)
{
    // With a null recogniser the holder has no parent and is never called.
    if (recognizer)
        recognizer->addTarget(this, [this] { doBlock(); });
}

QSBlockActionBlockHolder *QSBlockActionBlockHolder::holderFor(GestureRecognizer *recognizer)
{
    if (!recognizer)
        return nullptr;
    // Only direct children are searched, so repeated calls reuse the holder made here instead of
    // adding a second target.
    if (auto *holder = recognizer->findChild<QSBlockActionBlockHolder *>(QString(), Qt::FindDirectChildrenOnly))
        return holder;
    return new QSBlockActionBlockHolder(recognizer);
}

void QSBlockActionBlockHolder::doBlock()
{
    const Block block = actionBlock_; // the closure may replace itself
    if (block)
        block();
}

#include "foundation/UIGestureRecognizerQSBlockButton.h"

#include "foundation/QSBlockActionBlockHolder.h"

namespace UIGestureRecognizerQSBlockButton {

void setTargetActionBlock(GestureRecognizer *recognizer, std::function<void()> block)
{
    if (auto *holder = QSBlockActionBlockHolder::holderFor(recognizer))
        holder->setActionBlock(std::move(block));
}

} // namespace UIGestureRecognizerQSBlockButton

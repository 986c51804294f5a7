/*
 * Shrinks the base field's text and editing rectangles by the stored margins before the base class
 * computes them.
 */
#include "foundation/QSInsetTextField.h"

QSInsetTextField::QSInsetTextField(QWidget *parent)
    : TextField(parent)
{
}

void QSInsetTextField::setEdgeInsets(const QMargins &insets)
{
    edgeInsets_ = insets;
    // Lets the base field lay its text out again with the new margins.
    textRectsChanged();
}

QRect QSInsetTextField::textRectForBounds(const QRect &bounds) const
{
    return TextField::textRectForBounds(bounds.marginsRemoved(edgeInsets_));
}

QRect QSInsetTextField::editingRectForBounds(const QRect &bounds) const
{
    return TextField::editingRectForBounds(bounds.marginsRemoved(edgeInsets_));
}

/*
 * Hands the text to QuellmoorCellStyler, so these headers match its section headers.
 */
#include "foundation/UIViewStylingCategory.h"

#include "foundation/QuellmoorCellStyler.h"

namespace UIViewStylingCategory {

QWidget *styledHeaderForText(const QString &text)
{
    return QuellmoorCellStyler::headerViewForText(text);
}

} // namespace UIViewStylingCategory

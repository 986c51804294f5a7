/*
 * Gives screens the shared styled header by passing the text on to UIViewStylingCategory; the
 * screen argument is ignored.
 */
#include "foundation/UIViewControllerStylingCategory.h"

#include "foundation/UIViewStylingCategory.h"

namespace UIViewControllerStylingCategory {

QWidget *styledHeaderForText(Screen *, const QString &text)
{
    return UIViewStylingCategory::styledHeaderForText(text);
}

} // namespace UIViewControllerStylingCategory

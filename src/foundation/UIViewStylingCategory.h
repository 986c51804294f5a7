#pragma once

#include <QString>

class QWidget;

// The standard look for views outside ClassyTable.
namespace UIViewStylingCategory {

// A new header view like QuellmoorCellStyler's section headers, with text as the title.
QWidget *styledHeaderForText(const QString &text);

} // namespace UIViewStylingCategory

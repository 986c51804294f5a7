/*
 * Applies the application's text-field look to one field in place: colours, border, corner, inset
 * and clear button go on the field, while font and placeholder colour go on its inner line edit.
 * Nothing is kept between calls, so a second call only sets the same values again.
 */
#include "screens/style/QSInsetTextFieldReelcastStyling.h"

#include "foundation/QSInsetTextField.h"
#include "foundation/UIFontQS.h"
#include "foundation/UIViewQS.h"
#include "screens/style/UIColorReelcast2Styling.h"

#include <QLineEdit>

void QSInsetTextFieldReelcastStyling::styleReelcast(QSInsetTextField *field)
{
    // A null field is ignored.
    if (!field)
        return;
    const QColor blue = UIColorReelcast2Styling::blueReelcast();
    // The platform's dark and light greys: a third and two thirds of white.
    field->setBackgroundColor(QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3));
    UIViewQS::setBorderWidth(field, 1, blue);
    field->setCornerRadius(2);
    field->setBorderStyle(TextField::BorderStyle::None);
    field->setTintColor(blue);
    field->setTextColor(blue);
    field->setEdgeInsets(QMargins(10, 0, 10, 0));
    field->lineEdit()->setFont(UIFontQS::qsPreferredFontForTextStyle(2));
    field->setClearButtonShown(true);
    // The line edit's own palette is copied so that only the placeholder role changes and its
    // other colours stay.
    QPalette palette = field->lineEdit()->palette();
    palette.setColor(QPalette::PlaceholderText, QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3));
    field->lineEdit()->setPalette(palette);
}

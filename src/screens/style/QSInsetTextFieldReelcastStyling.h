#pragma once

class QSInsetTextField;

namespace QSInsetTextFieldReelcastStyling {

// The application's text field: dark grey, a one-point blue border rounded by 2, blue text and
// tint, 10 points of text inset left and right, the subheadline font, a clear button while
// editing and a light grey placeholder.
void styleReelcast(QSInsetTextField *field);

} // namespace QSInsetTextFieldReelcastStyling

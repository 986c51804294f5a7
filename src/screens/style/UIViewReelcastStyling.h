#pragma once

class View;

namespace UIViewReelcastStyling {

// The screens' background: the "linen_pattern.png" pattern, else a plain dark grey.
void qsSetBackground(View *view);

} // namespace UIViewReelcastStyling

#pragma once

class View;
class QWidget;

// The application's looks for views, and its appearance set-up.
namespace UIViewReelcastStyling {

// Run once at launch before any bar exists: every navigation bar then starts with the stretched
// "NavbarBackground7.png" (left cap 10) and the blue tint, every tab bar with the black style
// and the blue tint, every toolbar with "ToolBackground.png".
void styleReelcast();
// The screens' background: the "linen_pattern.png" pattern.
void qsSetBackground(QWidget *view);
// The blue screens' background (drawer menu, tagging, movie actions): the "blue_noise" pattern.
void qsSetBlueBackground(QWidget *view);

} // namespace UIViewReelcastStyling

#pragma once

#include <functional>

class GestureRecognizer;

// A closure as a gesture recogniser's action.
namespace UIGestureRecognizerQSBlockButton {

// The recogniser runs the closure each time it reports; a later closure replaces the earlier.
void setTargetActionBlock(GestureRecognizer *recognizer, std::function<void()> block);

} // namespace UIGestureRecognizerQSBlockButton

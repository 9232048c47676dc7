#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A 24 x 24 pencil lying from the top right to its tip at the bottom left, made once and kept in
// the framework's image cache.
juce::Image getPencilCursorImage();

// The pencil as a mouse cursor, its hot spot on the tip (0, 23).
juce::MouseCursor createPencilCursor();

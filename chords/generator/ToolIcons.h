#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The pencil and eraser of the edit tools, drawn in a 24 x 24 box: icons for tool selectors
// and the light cursors of the grids.
namespace ToolIcons
{
    constexpr int size = 24;

    // Tip at the bottom left.
    juce::Path pencil();
    // Contact edge at the bottom, around x = 12.
    juce::Path eraser();

    // The two paths in the framework's path stream format, for icon buttons.
    const juce::MemoryBlock& pencilPathData();
    const juce::MemoryBlock& eraserPathData();

    // A light image of the icon with a dark outline, so it shows on any background.
    juce::MouseCursor pencilCursor();    // hot spot (0, 23)
    juce::MouseCursor eraserCursor();    // hot spot (12, 23)
}

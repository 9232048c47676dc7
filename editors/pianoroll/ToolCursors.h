#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The piano roll's tool cursors, made on first use and released when JUCE's GUI shuts down
// (ToolCursors::ensureCreated).
extern std::unique_ptr<juce::MouseCursor> editToolCursor;
extern std::unique_ptr<juce::MouseCursor> eraseToolCursor;

// The mouse cursors of the Edit and Erase tools, shared by every piano roll and value lane.
namespace ToolCursors
{
// The 24 x 24 pictures: a pencil from the bottom-left corner to the top-right (its tip, the hot
// spot, at (0, 23)) and an eraser standing on its base (hot spot (12, 23), the base's middle).
juce::Image makePencilImage();
juce::Image makeEraserImage();

// The cursor of a move that copies: an arrow with a plus, hot spot at the arrow's tip (1, 1).
// Drawn here rather than taken from the framework, whose Linux copying cursor is decoded from a
// picture by a reader that reads outside its table.
juce::Image makeCopyImage();
juce::MouseCursor makeCopyCursor();

// Makes the process-wide editToolCursor and eraseToolCursor when they are missing. Every view
// of every window shares them; they are released when JUCE's GUI shuts down, with the display
// they were made on.
void ensureCreated();

// The cursor of an edit tool (0 Select, 1 Edit, 2 Erase) for a view: Select takes the parent's.
juce::MouseCursor forTool (int tool, const juce::Component& view);
}

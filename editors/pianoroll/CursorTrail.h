#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;

// The play cursor's trail: where it was during the last 100 ms, kept in the document, so that
// the views under the cursor repaint only the strip it crossed.
namespace CursorTrail
{
constexpr juce::int64 lengthMs = 100;

// Appends the cursor's x at nowMs (the caller's clock), then walks the trail oldest first:
// min and max x of every entry, wrapped when an entry lies left of an earlier one (a wrap at
// the pattern end or a seek). Entries older than nowMs - 100 are counted, then dropped.
void update (TrevantDocument& document, double cursorX, juce::int64 nowMs);

// The strip a view of the given height must repaint, in the trail's x coordinates shifted by
// xOffset; empty when the cursor stood still.
juce::Rectangle<int> getSpan (const TrevantDocument& document, int height, int xOffset = 0);

// Repaints the whole view after a wrap, else only the strip the cursor crossed.
void repaintCrossedArea (const TrevantDocument& document, juce::Component& view, int xOffset = 0);
}

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// The keyboard strip of a piano roll as last drawn: keys and their labels change only with the
// rows, the vertical scroll and the hovered row, so repaints of the grid (the play cursor's
// trail, flashes) reuse the picture instead of laying out the labels again.
class KeyboardStripCache
{
public:
    // Everything the strip's picture depends on.
    struct Key
    {
        std::vector<int> rowNotes;
        float rowHeight = 0.0f;
        float verticalScroll = 0.0f;
        int height = 0;
        int hoveredRow = -1;
        float fontHeight = 0.0f;

        bool operator== (const Key& other) const
        {
            return rowHeight == other.rowHeight && verticalScroll == other.verticalScroll && height == other.height
                   && hoveredRow == other.hoveredRow && fontHeight == other.fontHeight && rowNotes == other.rowNotes;
        }
    };

    // Draws the strip at (0, 0): from the picture when it was drawn for the same key, else by
    // drawStrip into a new transparent picture first.
    void draw (juce::Graphics& g, const Key& key, int width, const std::function<void (juce::Graphics&)>& drawStrip);

    int getNumRenders() const noexcept { return numRenders; }

private:
    Key cachedKey;
    juce::Image image;
    int numRenders = 0;
};

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <functional>

// A part of a view as last drawn, kept as a picture: drawn again only when its key (everything
// the picture depends on) changes. Worth it for what is costly to lay out, such as text: copying
// a picture costs more than the solid fills of a plain grid.
template <typename Key>
class PictureCache
{
public:
    // Draws the picture at (0, 0): from the cache when it was made for an equal key and size,
    // else drawn anew by drawPicture (into a transparent picture of that size) first.
    void draw (juce::Graphics& g, const Key& key, int width, int height, const std::function<void (juce::Graphics&)>& drawPicture)
    {
        if (width <= 0 || height <= 0)
            return;

        // A scaled display would blur a picture made at one pixel per unit: draw directly there.
        if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
        {
            drawPicture (g);
            return;
        }

        if (! image.isValid() || image.getWidth() != width || image.getHeight() != height || ! (cachedKey == key))
        {
            image = juce::Image (juce::Image::ARGB, width, height, true);
            juce::Graphics pictureGraphics (image);
            pictureGraphics.setFont (g.getCurrentFont());
            drawPicture (pictureGraphics);
            cachedKey = key;
            ++numRenders;
        }

        g.drawImageAt (image, 0, 0);
    }

    void clear() { image = {}; }
    int getNumRenders() const noexcept { return numRenders; }

private:
    Key cachedKey {};
    juce::Image image;
    int numRenders = 0;
};

// What a piano roll's keyboard strip looks like depends on.
struct RollPictureKey
{
    std::array<int, 128> rowNotes {};
    int numRows = 0;
    float rowHeight = 0.0f;
    float verticalScroll = 0.0f;
    int hoveredRow = -1;
    float fontHeight = 0.0f;

    bool operator== (const RollPictureKey& other) const
    {
        return numRows == other.numRows && rowHeight == other.rowHeight && verticalScroll == other.verticalScroll
               && hoveredRow == other.hoveredRow && fontHeight == other.fontHeight
               && std::equal (rowNotes.begin(), rowNotes.begin() + numRows, other.rowNotes.begin());
    }
};

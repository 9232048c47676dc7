#include "editors/pianoroll/KeyboardStripCache.h"

void KeyboardStripCache::draw (juce::Graphics& g, const Key& key, int width, const std::function<void (juce::Graphics&)>& drawStrip)
{
    if (width <= 0 || key.height <= 0)
        return;

    // A scaled display would blur a picture made at one pixel per unit: draw directly there.
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        drawStrip (g);
        return;
    }

    if (! image.isValid() || image.getWidth() != width || ! (cachedKey == key))
    {
        image = juce::Image (juce::Image::ARGB, width, key.height, true);
        juce::Graphics imageGraphics (image);
        imageGraphics.setFont (g.getCurrentFont());
        drawStrip (imageGraphics);
        cachedKey = key;
        ++numRenders;
    }

    g.drawImageAt (image, 0, 0);
}

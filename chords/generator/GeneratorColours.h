#pragma once

#include <juce_graphics/juce_graphics.h>

// The generator's drawing: shades of the framework's green.
namespace GeneratorColours
{
    inline const juce::Colour background { 0xff1f1f1f };
    inline const juce::Colour on { juce::Colours::green };                        // 0xff008000
    inline const juce::Colour off { juce::Colours::green.darker (4.0f) };          // 0xff001900
    inline const juce::Colour label { juce::Colours::green.darker (8.0f) };        // 0xff000e00
    inline const juce::Colour labelText { juce::Colours::grey.brighter (0.4f) };   // 0xffa4a4a4

    // Slots past the grid's length.
    inline juce::Colour halved (juce::Colour c) { return c.darker (1.0f); }
}

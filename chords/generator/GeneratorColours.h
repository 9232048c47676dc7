#pragma once

#include <juce_graphics/juce_graphics.h>

// The generator's drawing: shades of the framework's green.
namespace GeneratorColours
{
    inline const juce::Colour background { 0xff1f1f1f };
    // Written as numbers, not from juce::Colours: those are statics of another file, which may
    // not be set yet when these are.
    inline const juce::Colour on { 0xff008000 };          // Colours::green
    inline const juce::Colour off { 0xff001900 };         // green.darker (4.0f)
    inline const juce::Colour label { 0xff000e00 };       // green.darker (8.0f)
    inline const juce::Colour labelText { 0xffa4a4a4 };   // grey.brighter (0.4f)

    // Slots past the grid's length.
    inline juce::Colour halved (juce::Colour c) { return c.darker (1.0f); }
}

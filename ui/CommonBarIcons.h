#pragma once

#include <juce_graphics/juce_graphics.h>

// The common bar's icons, drawn in a 24 x 24 box, kept in the framework's path data format
// (what Path::writePathToStream writes and Path::loadPathFromData reads).
namespace CommonBarIcons
{
    const juce::MemoryBlock& configuration();
    const juce::MemoryBlock& undo();
    const juce::MemoryBlock& redo();
    const juce::MemoryBlock& engineSwitch();
    const juce::MemoryBlock& spotHelp();
}

#pragma once

#include "ui/widgets/SVGButton.h"

#include <juce_graphics/juce_graphics.h>

// The icons of the editors' buttons, drawn in a 24 x 24 box and kept in the framework's path
// data format (what Path::writePathToStream writes and Path::loadPathFromData reads).
namespace EditorIcons
{
    // Straight lines through the points, in order (an open path).
    juce::Path polyline (std::initializer_list<juce::Point<float>> points);

    // Track rows: the power symbol of the three modifier-group bypass toggles.
    const juce::MemoryBlock& bypass();

    // Upper bar.
    const juce::MemoryBlock& bypassAll();      // a line through a dot, an arrow jumping over the dot
    const juce::MemoryBlock& information();    // a disc with a cut-out "i"
    const juce::MemoryBlock& import();         // an arrow down into an open tray

    // Pattern bar.
    const juce::MemoryBlock& separateByPitch(); // two rows of three squares, a line between them
    const juce::MemoryBlock& chord();           // "C" with a smaller "7"
    const juce::MemoryBlock& autoScroll();      // an arrow pointing at a play-cursor mark
    const juce::MemoryBlock& selectTool();      // an arrow pointer
    const juce::MemoryBlock& editTool();        // a pencil
    const juce::MemoryBlock& eraseTool();       // an eraser over a base line

    // Song bar.
    const juce::MemoryBlock& loop();            // two arrows chasing each other round a loop
}

// An icon button of the editors: the icon in its colour on no background and no border.
SVGButton makeIconButton (const juce::String& name, const juce::MemoryBlock& icon,
                          juce::Colour iconColour = juce::Colours::white);

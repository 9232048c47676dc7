/*
 * Builds the pin once from four closed outlines (head, body, collar, needle), turns it and
 * serialises it into the path stream format; the accessor hands out that single stored block.
 */
#include "modifiers/editors/window/PinIcon.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
juce::MemoryBlock makePinIcon()
{
    juce::Path pin;

    // Head, collar and needle of a pin tilted a little, in a 100 x 100 box.
    juce::Path head;
    head.addRoundedRectangle (30.0f, 4.0f, 40.0f, 16.0f, 5.0f);
    juce::Path body;
    body.startNewSubPath (38.0f, 20.0f);
    body.lineTo (62.0f, 20.0f);
    body.lineTo (66.0f, 48.0f);
    body.lineTo (34.0f, 48.0f);
    body.closeSubPath();
    juce::Path collar;
    collar.addRoundedRectangle (20.0f, 48.0f, 60.0f, 12.0f, 4.0f);
    juce::Path needle;
    needle.startNewSubPath (47.0f, 60.0f);
    needle.lineTo (53.0f, 60.0f);
    needle.lineTo (50.0f, 98.0f);
    needle.closeSubPath();

    pin.addPath (head);
    pin.addPath (body);
    pin.addPath (collar);
    pin.addPath (needle);
    // The turn is 30 degrees clockwise about the box centre (50, 50): the needle tip at (50, 98)
    // lands near (26, 92) and the head's centre near (69, 17), so the head leans right.
    pin.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians (30.0f), 50.0f, 50.0f));

    juce::MemoryOutputStream out;
    pin.writePathToStream (out);
    return out.getMemoryBlock();
}
}

const juce::MemoryBlock& getPinIconPathData()
{
    // The function-local static is built on the first call, with thread-safe initialisation, and
    // every later call returns the same block.
    static const juce::MemoryBlock data = makePinIcon();
    return data;
}

#include "ui/widgets/UpDownButtons.h"

UpDownButtons::UpDownButtons() : ConitguousButton (false, 1, 2, 5.0f)
{
    // Part of a number field, not of a tool bar: a click moves the keys as the framework does (in
    // a dialog, to the field).
    setMouseClickGrabsKeyboardFocus (true);
    onClick = [this] (int, int row)
    {
        if (row == 0 && onUp)
            onUp();
        else if (row == 1 && onDown)
            onDown();
    };
}

void UpDownButtons::paintCell (int, bool, bool, bool isPressed, int, int row, juce::Graphics& g,
                               juce::Path& cellOutline, juce::Rectangle<float> cellBounds)
{
    constexpr float sqrt3 = 1.7320508f;

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (cellOutline);

    const float s = juce::jmin (cellBounds.getWidth(), cellBounds.getHeight()) - margin;
    const float half = s / 2.0f;
    const float left = cellBounds.getCentreX() - half;
    const float top = cellBounds.getCentreY() - half;

    g.setColour (juce::Colour (isPressed ? pressedColour : idleColour));

    juce::Path triangle;
    if (row == 0)
        triangle.addTriangle (left + half, top + s - sqrt3 * half, left + s, top + s, left, top + s);
    else if (row == 1)
        triangle.addTriangle (left, top, left + s, top, left + half, top + sqrt3 * half);

    g.fillPath (triangle);
}

/*
 * Draws toggle buttons as a circle, with a dot inside when ticked and the text to the right of it.
 * getToggleLayout derives the font size, the tick box and where the text starts from the button
 * height, and drawToggleButton draws from that layout.
 */
#include "ui/RadioButtonLookAndFeel.h"

juce::Font RadioButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Text buttons use 80% of the height, capped at 16.
    return juce::Font (juce::jmin (0.8f * (float) buttonHeight, 16.0f));
}

RadioButtonLookAndFeel::ToggleLayout RadioButtonLookAndFeel::getToggleLayout (int buttonHeight)
{
    const float fontHeight = juce::jmin (15.0f, 0.75f * (float) buttonHeight);
    const float tick = 1.1f * fontHeight;
    // Example at height 10: the font is 7.5, the tick box is 8.25 square at x 4, y 0.875, and the
    // text starts at 8 + 10 = 18. From height 20 up the font stays at 15.
    return { fontHeight, { 4.0f, ((float) buttonHeight - tick) / 2.0f, tick, tick }, juce::roundToInt (tick) + 10 };
}

void RadioButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto layout = getToggleLayout (button.getHeight());
    const auto& box = layout.tickBox;

    drawTickBox (g, button, box.getX(), box.getY(), box.getWidth(), box.getHeight(), button.getToggleState(),
                 button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (layout.fontHeight);

    // Disabled text is drawn at half opacity, but the tick box is not dimmed.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    g.drawFittedText (button.getButtonText(),
                      button.getLocalBounds().withTrimmedLeft (layout.textLeft).withTrimmedRight (2),
                      juce::Justification::centredLeft, 10);
}

void RadioButtonLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y,
                                          float w, float h, bool ticked, bool, bool, bool)
{
    // The ring always uses the disabled tick colour; only the dot uses tickColourId.
    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawEllipse (x, y, w, h, 1.0f);

    if (ticked)
    {
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        // The dot is inset 4 pixels on every side, so a box under 8 pixels gets a zero-size dot.
        g.fillEllipse (x + 4.0f, y + 4.0f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (h - 8.0f, 0.0f));
    }
}

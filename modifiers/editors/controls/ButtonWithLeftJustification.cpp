/*
 * Draws a text button's label left-aligned over up to two lines, keeping the font, the colours and
 * the indent rules of the base look.
 */
#include "modifiers/editors/controls/ButtonWithLeftJustification.h"

void ButtonWithLeftJustification::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    using namespace juce;

    const Font font (getTextButtonFont (button, button.getHeight()));
    g.setFont (font);
    g.setColour (button.findColour (button.getToggleState() ? TextButton::textColourOnId : TextButton::textColourOffId)
                       .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const int yIndent = jmin (4, button.proportionOfHeight (0.3f));
    const int cornerSize = jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = roundToInt (font.getHeight() * 0.6f);
    // Each indent is capped at 60% of the font height and shrinks when a button joins on that
    // side: a wide 20 px button with a 15 px font gets min(9, 2 + 10 / 2) = 7.
    const int leftIndent = jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = button.getWidth() - leftIndent - rightIndent;

    // Nothing is drawn when the indents leave no width.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          Justification::centredLeft, 2);
}

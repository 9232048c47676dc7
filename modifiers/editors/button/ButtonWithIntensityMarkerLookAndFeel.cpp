/*
 * Paints a modifier's button in three layers: the background and outline, then one horizontal bar
 * per marker value to the right of the left square, then a power symbol inside that square whose
 * colour follows bypassed. The text is drawn only in the area right of the square. markers and
 * bypassed are read on every paint, so the owner sets them before asking for a repaint.
 */
#include "modifiers/editors/button/ButtonWithIntensityMarkerLookAndFeel.h"

#include <cmath>
#include <limits>

// The font is 80% of the button height, capped at 16: a 15 px button gets 12, a 30 px button gets
// 16.
juce::Font ButtonWithIntensityMarkerLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return juce::Font (juce::jmin (0.8f * (float) buttonHeight, 16.0f), juce::Font::plain);
}

void ButtonWithIntensityMarkerLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                  const juce::Colour& backgroundColour,
                                                                  bool highlighted, bool down)
{
    using namespace juce;

    // Width and height less one keep the half-pixel-offset outline inside the bounds, and never go
    // negative for a zero-size button.
    const float ew = (float) jmax (button.getWidth() - 1, 0);
    const float eh = (float) jmax (button.getHeight() - 1, 0);
    // The side of the left square that holds the power symbol; the bars start at its right edge.
    const float square = jmin (ew, eh);

    auto colour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                  .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    if (down)
        colour = colour.contrasting (0.2f);
    else if (highlighted)
        colour = colour.contrasting (0.05f);

    const Rectangle<float> body (0.5f, 0.5f, ew, eh);
    g.setColour (colour);
    g.fillRoundedRectangle (body, 1.0f);
    g.setColour (button.findColour (ComboBox::outlineColourId));
    g.drawRoundedRectangle (body, 1.0f, 1.0f);

    if (! markers.empty())
    {
        const auto n = (float) markers.size();
        // The bars share the height with half-pixel gaps between them: for 3 markers and eh 29,
        // each bar is (29 - 2) / 3 = 9 px.
        const float barHeight = (eh - (n + 1.0f) * 0.5f) / n;

        for (size_t i = 0; i < markers.size(); ++i)
        {
            const double v = markers[i];
            const float magnitude = (float) std::abs (v);

            // A value at or near zero, or a button too short for any bar, draws nothing; the
            // negated test also skips NaN.
            if (! (magnitude > std::numeric_limits<float>::epsilon()) || barHeight <= 0.0f)
                continue;

            // The length is the magnitude times the space beyond the square, capped at that space:
            // with ew 99 and eh 19, a value of 0.5 gives 39.75 px.
            const float width = jmin (ew - square, (ew - eh - 0.5f) * magnitude);

            if (width <= 0.0f)
                continue;

            g.setColour (Colour (v > 0.0 ? positiveBarColour : negativeBarColour));
            // Bar i starts one pixel below the top, under i earlier bars and their gaps.
            g.fillRect (Rectangle<float> (square + 0.5f, 1.0f + (float) i * (barHeight + 0.5f), width, barHeight));
        }
    }

    // The power symbol: a ring open at the top and a stroke down into its gap.
    const Point<float> centre (square * 0.5f + 0.5f, eh * 0.5f + 0.5f);
    // The arc runs from 30 to 330 degrees clockwise from 12 o'clock, which leaves a gap at the
    // top; the stroke rises from the centre to 1.2 radii, past the ring.
    const float radius = eh * 0.25f;

    Path power;
    power.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, degreesToRadians (30.0f),
                         degreesToRadians (330.0f), true);
    power.startNewSubPath (centre);
    power.lineTo (centre.x, centre.y - 1.2f * radius);

    g.setColour (Colour (bypassed ? bypassedLedColour : activeLedColour));
    g.strokePath (power, PathStrokeType (1.0f, PathStrokeType::curved, PathStrokeType::rounded));
}

void ButtonWithIntensityMarkerLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    using namespace juce;

    const int w = button.getWidth(), h = button.getHeight();
    const Font font (getTextButtonFont (button, h));
    g.setFont (font);
    g.setColour (button.findColour (button.getToggleState() ? TextButton::textColourOnId : TextButton::textColourOffId)
                       .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // The text starts right of the square, at the button height less one, and is centred in what
    // remains. The right indent shrinks when another button joins on the right.
    const int left = jmax (h - 1, 0);
    const int yIndent = jmin (4, roundToInt (0.3f * (float) h));
    const int rightIndent = jmin (roundToInt (font.getHeight() * 0.6f),
                                  2 + (jmin (w, h) / 2) / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = w - rightIndent - left;

    // A button too narrow to leave room after the square draws no text.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), left, yIndent, textWidth, h - 2 * yIndent, Justification::centred, 2);
}

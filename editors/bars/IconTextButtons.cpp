/*
 * Draws the line icons of three tool-bar buttons, each recomputed from the button's current size
 * on every paint so that the drawing keeps a fixed margin as the button is resized. Each class
 * hands its label to IconTextButton and overrides only paintIcon. None of the three sets a colour,
 * so the lines take whatever colour the Graphics context already holds.
 */
#include "editors/bars/IconTextButtons.h"

NewButton::NewButton() : IconTextButton ("New") {}

void NewButton::paintIcon (juce::Graphics& g)
{
    // Keeps 7 px on each side and never lets the right edge pass the left one; a 30 x 24 button
    // gives right = 16 + 7 = 23 and bottom = 12 + 6 = 18.
    const float right = (float) juce::jmax (getWidth() - 14, 0) + 7.0f;
    const float bottom = (float) juce::jmax (getHeight() - 12, 0) + 6.0f;

    juce::Path page;
    page.startNewSubPath (7.0f, 6.0f);
    // The top edge stops 5 px short of the right edge, and the diagonal down to (right, 11) cuts
    // off the corner.
    page.lineTo (right - 5.0f, 6.0f);
    page.lineTo (right, 11.0f);
    page.lineTo (right, bottom);
    page.lineTo (7.0f, bottom);
    page.closeSubPath();

    // A second, open subpath draws the fold itself, an L from the cut's top down and across to the
    // cut's end.
    page.startNewSubPath (right - 5.0f, 6.0f);
    page.lineTo (right - 5.0f, 11.0f);
    page.lineTo (right, 11.0f);

    g.strokePath (page, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
DuplicateButton::DuplicateButton() : IconTextButton ("Duplicate") {}

void DuplicateButton::paintIcon (juce::Graphics& g)
{
    const auto area = juce::Rectangle<float> (6.0f, 6.0f, (float) getWidth() - 12.0f, (float) getHeight() - 12.0f);
    // Each box takes three quarters of the area's width, with its height capped at that width; a
    // 20 x 12 area gives w = 15 and h = 12, with boxes at x 6 and 11 that overlap from 11 to 21.
    const float w = 0.75f * area.getWidth();
    const float h = juce::jmin (area.getHeight(), w);

    // One box is pinned to the top-left corner and the other to the bottom-right, so the overlap
    // grows as the button narrows.
    g.drawRoundedRectangle (area.getX(), area.getY(), w, h, 2.0f, 1.0f);
    g.drawRoundedRectangle (area.getRight() - w, area.getBottom() - h, w, h, 2.0f, 1.0f);
}

//==============================================================================
SeparateButton::SeparateButton() : IconTextButton ("Separate") {}

void SeparateButton::paintIcon (juce::Graphics& g)
{
    const auto area = juce::Rectangle<float> (5.0f, 5.0f, (float) getWidth() - 10.0f, (float) getHeight() - 10.0f);
    const float w = 0.7f * area.getWidth();
    // Two boxes a little under half the height leave a 2 px gap; a 20 px tall area gives h = 9, so
    // the boxes span y 5 to 14 and 16 to 25.
    const float h = area.getHeight() / 2.0f - 1.0f;
    const auto upper = juce::Rectangle<float> (area.getRight() - w, area.getY(), w, h);
    const auto lower = juce::Rectangle<float> (area.getRight() - w, area.getBottom() - h, w, h);

    g.drawRoundedRectangle (upper, 1.0f, 1.0f);
    g.drawRoundedRectangle (lower, 1.0f, 1.0f);

    // Adding 5 brings the fork back to the area's vertical centre, on its left edge.
    const juce::Point<float> fork (5.0f, area.getHeight() / 2.0f + 5.0f);
    // Each branch ends at the middle of its box's left side.
    g.drawLine ({ fork, upper.getPosition().translated (0.0f, h / 2.0f) }, 1.0f);
    g.drawLine ({ fork, lower.getPosition().translated (0.0f, h / 2.0f) }, 1.0f);
}

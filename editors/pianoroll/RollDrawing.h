#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// Drawing shortcuts of the note views. The framework draws a framed rectangle or a dashed
// stroke through a path rasteriser; these fill plain rectangles instead, which costs a fraction
// of that in views with hundreds of notes.
namespace RollDrawing
{
// The frame of the rectangle, thickness pixels wide inside it (as Graphics::drawRect draws it).
inline void fillFrame (juce::Graphics& g, juce::Rectangle<float> r, float thickness)
{
    if (r.isEmpty())
        return;

    g.fillRect (r.removeFromTop (thickness));
    g.fillRect (r.removeFromBottom (thickness));
    g.fillRect (r.removeFromLeft (thickness));
    g.fillRect (r.removeFromRight (thickness));
}

// A dashed line of the given thickness along one axis: dashes of 2 px with gaps of 2 px. Only
// the dashes inside the clip are drawn, however long the line.
inline void fillDashedLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float thickness)
{
    constexpr float dash = 2.0f, period = 4.0f;
    const float half = thickness / 2.0f;
    const bool horizontal = from.y == to.y;
    const float a = horizontal ? from.x : from.y, b = horizontal ? to.x : to.y;

    if (! (std::isfinite (a) && std::isfinite (b)))
        return;

    const auto clip = g.getClipBounds().toFloat();
    const float start = juce::jmin (a, b), end = juce::jmax (a, b);
    const float visibleStart = horizontal ? clip.getX() : clip.getY();
    const float visibleEnd = juce::jmin (end, horizontal ? clip.getRight() : clip.getBottom());

    // The first dash that reaches into the clip, in the line's own phase.
    float position = start;
    if (visibleStart > start)
        position += std::floor ((visibleStart - start) / period) * period;

    for (; position < visibleEnd; position += period)
    {
        const float length = juce::jmin (dash, end - position);

        if (horizontal)
            g.fillRect (position, from.y - half, length, thickness);
        else
            g.fillRect (from.x - half, position, thickness, length);
    }
}
}

/*
 * Keeps the play cursor's recent (time, x) entries in the document and turns them into a repaint
 * area. update must run before getSpan and repaintCrossedArea, since those read only the min, max
 * and wrapped fields it stores, never the trail itself.
 */
#include "editors/pianoroll/CursorTrail.h"

#include "core/TrevantDocument.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CursorTrail
{
void update (TrevantDocument& document, double cursorX, juce::int64 nowMs)
{
    auto& trail = document.playCursorTrail;
    trail.emplace_back (nowMs, cursorX);

    // Starting inverted, the entry just appended always sets both, and the first entry can never
    // count as a wrap.
    double minX = std::numeric_limits<double>::max();
    double maxX = std::numeric_limits<double>::lowest();
    bool wrapped = false;

    for (const auto& [time, x] : trail)
    {
        if (x < maxX)
            wrapped = true;

        minX = juce::jmin (minX, x);
        maxX = juce::jmax (maxX, x);
    }

    // Pruned only after the scan, so entries dropped now still widen this update's span.
    const auto oldest = nowMs - lengthMs;
    trail.erase (std::remove_if (trail.begin(), trail.end(), [oldest] (const auto& entry) { return entry.first < oldest; }),
                 trail.end());

    document.playCursorTrailMinX = minX;
    document.playCursorTrailMaxX = maxX;
    document.playCursorTrailWrapped = wrapped;
}

juce::Rectangle<int> getSpan (const TrevantDocument& document, int height, int xOffset)
{
    const double minX = document.playCursorTrailMinX;
    const double maxX = document.playCursorTrailMaxX;

    // A trail at one x gives maxX == minX, so an unmoved cursor repaints nothing.
    if (! (std::isfinite (minX) && std::isfinite (maxX)) || maxX <= minX)
        return {};

    // Trails far outside any view are cut to a size an int holds.
    constexpr double limit = 1.0e8;
    const auto left = (int) juce::jlimit (-limit, limit, minX);
    const auto width = (int) juce::jlimit (0.0, limit, maxX - minX);
    return { left + xOffset, 0, width, juce::jmax (0, height) };
}

void repaintCrossedArea (const TrevantDocument& document, juce::Component& view, int xOffset)
{
    if (document.playCursorTrailWrapped)
    {
        view.repaint();
        return;
    }

    const auto span = getSpan (document, view.getHeight(), xOffset);

    if (! span.isEmpty())
        view.repaint (span);
}
}

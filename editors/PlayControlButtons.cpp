/*
 * Draws the transport cells Stop, Play and Rec of a contiguous button. The constructor names each
 * column through cellText and starts with the Stop cell lit, and paintCell draws the icon of one
 * cell, clipped to that cell's outline: a filled square for Stop, a triangle pointing right for
 * Play and a circle for Rec. Each cell is drawn in its own colour when its state is non-zero and
 * in the one shared unlit colour when its state is zero.
 */
#include "editors/PlayControlButtons.h"

#include <cmath>

namespace
{
const juce::Colour litStopColour { 0xff2db2d6 };
const juce::Colour litPlayColour { 0xff90ee90 };
const juce::Colour litRecColour { 0xffffb6c1 };
const juce::Colour unlitColour { 0xffd3d3d3 };
}

PlayControlButtons::PlayControlButtons()
    : ConitguousButton (true, 3, 1, 5.0f)
{
    cellText = [] (int column, int) -> juce::String
    {
        switch (column)
        {
            case stopCell: return "Stop";
            case playCell: return "Play";
            case recCell:  return "Rec";
            default:       return {};
        }
    };

    // Stop starts lit, so the cells show a stopped transport before any state is set.
    setCellState (stopCell, 0, 1, false);
}

PlayControlButtons::~PlayControlButtons() = default;

void PlayControlButtons::paintCell (int state, bool, bool, bool, int column, int, juce::Graphics& g,
                                    juce::Path& cellOutline, juce::Rectangle<float> cellBounds)
{
    // The clip below would otherwise also cover the cells painted after this one; the saved state
    // is restored when this scope ends.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (cellOutline);

    // The icon is a square whose side is the cell's shorter side less iconMargin, and never
    // negative. For example, a 40 x 24 cell with a margin of 6 gives s = 18, centred in the cell.
    const float s = juce::jmax (0.0f, juce::jmin (cellBounds.getWidth(), cellBounds.getHeight()) - iconMargin);
    const auto icon = juce::Rectangle<float> (s, s).withCentre (cellBounds.getCentre());

    const bool lit = state != 0;
    switch (column)
    {
        case stopCell:
            g.setColour (lit ? litStopColour : unlitColour);
            g.fillRect (icon);
            break;

        case playCell:
        {
            // Tip on the square's right edge.
            const float tip = s * std::sqrt (3.0f) / 2.0f;
            // The triangle is equilateral with side s, so it is s·√3/2 wide. For s = 18 that is
            // about 15.59, so x starts about 2.41 px into the square and the tip lands on its
            // right edge.
            const float x = icon.getX() + s - tip;
            juce::Path triangle;
            triangle.addTriangle (x, icon.getY(), x + tip, icon.getY() + s / 2.0f, x, icon.getBottom());
            g.setColour (lit ? litPlayColour : unlitColour);
            g.fillPath (triangle);
            break;
        }

        case recCell:
            g.setColour (lit ? litRecColour : unlitColour);
            g.fillEllipse (icon);
            break;

        default:
            break;
    }
}

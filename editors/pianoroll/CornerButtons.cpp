/*
 * Paints the two corner buttons' cells and builds the fold icon's path data. Each paintCell fills
 * the cell and draws its icon inside a clip set to the cell's outline, then drops that clip and
 * strokes the outline. The view selector lights the cell whose state is non-zero; the detail
 * button shows its state by the triangle's direction. The fold icon's data is built on the first
 * call, and every later call returns the same block.
 */
#include "editors/pianoroll/CornerButtons.h"

#include "editors/pianoroll/RollColours.h"

#include <cmath>

namespace
{
// The cell's rectangle inset by 4 px on each side, never negative.
juce::Rectangle<float> iconArea (juce::Rectangle<float> cell)
{
    // Example: a 20 x 16 cell gives a 12 x 8 area at (4, 4); a cell 6 wide gives width 0 rather
    // than -2.
    return { cell.getX() + 4.0f, cell.getY() + 4.0f, juce::jmax (cell.getWidth() - 8.0f, 0.0f),
             juce::jmax (cell.getHeight() - 8.0f, 0.0f) };
}
}

//==============================================================================
ViewSelectorButton::ViewSelectorButton()
    : ContiguousRadioButton (true, 1, 2, 0.0f)
{
}

void ViewSelectorButton::paintCell (int state, bool, bool, bool, int, int row, juce::Graphics& g,
                                    juce::Path& cellOutline, juce::Rectangle<float> cellBounds)
{
    {
        // The clip below is undone when this block ends, so the outline stroked after it is not
        // cut by its own path.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (cellOutline);
        // A non-zero state lights the cell; the icon is drawn the same either way.
        g.setColour (state != 0 ? RollColours::litCell : fillColour);
        g.fillRect (cellBounds);

        g.setColour (RollColours::cornerIcon);
        const auto area = iconArea (cellBounds);
        const float x0 = area.getX(), y0 = area.getY(), w = area.getWidth(), h = area.getHeight();

        // Row 0 is the top cell.
        if (row == 0)
        {
            // Step view: a three by three grid.
            for (int i = 0; i < 3; ++i)
            {
                // Three lines each way at 0, w / 2 and w; both directions space them by the width,
                // truncated to whole pixels.
                g.drawHorizontalLine ((int) (y0 + (float) i * w / 2.0f), (float) (int) x0, (float) (int) (x0 + w));
                g.drawVerticalLine ((int) (x0 + (float) i * w / 2.0f), (float) (int) y0, (float) (int) (y0 + h));
            }
        }
        else
        {
            // Piano-roll view: two note bars, one high on the left, one low on the right.
            const float a = juce::jmin (w / 2.0f, h);
            // Example, a 16 x 16 area: a = 8, b = 12.8; the upper bar spans x0 to x0 + 12.8 with
            // height 7, the lower one starts 3.2 px in, 8.5 px down, also 7 high.
            const float b = juce::jmin (0.8f * w, w);
            g.drawRect (juce::Rectangle<float> (x0, y0 + 0.5f, b, juce::jmax (a - 1.0f, 0.0f)), 1.0f);
            g.drawRect (juce::Rectangle<float> (x0 + w - b, y0 + a + 0.5f, b,
                                                juce::jmax (juce::jmin (h - a, w / 2.0f) - 1.0f, 0.0f)), 1.0f);
        }
    }

    // Stroked with the clip back to the whole component, so the full width of the 1 px line shows.
    g.setColour (RollColours::cornerIcon);
    g.strokePath (cellOutline, juce::PathStrokeType (1.0f));
}

//==============================================================================
DetailEditButton::DetailEditButton()
    : ConitguousButton (true, 1, 1, 0.0f)
{
}

void DetailEditButton::paintCell (int state, bool, bool, bool, int, int, juce::Graphics& g,
                                  juce::Path& cellOutline, juce::Rectangle<float> cellBounds)
{
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (cellOutline);
        g.setColour (fillColour);
        g.fillRect (cellBounds);

        const auto area = iconArea (cellBounds);
        // The triangle's size follows the area's width only; its corners lie on a circle of radius
        // r about the centre.
        const float r = 0.4f * area.getWidth();
        const float cx = area.getCentreX(), cy = area.getCentreY();
        // c and s are r cos 30° and r sin 30° (r / 2). Example: width 20 gives r = 8, c ≈ 6.93, s
        // = 4.
        const float c = std::cos (juce::MathConstants<float>::pi / 6.0f) * r;
        const float s = std::sin (juce::MathConstants<float>::pi / 6.0f) * r;

        juce::Path triangle;
        // State 0: a flat top edge at cy - s with the apex at cy + r; otherwise the same shape
        // flipped.
        if (state == 0)
            triangle.addTriangle (cx - c, cy - s, cx + c, cy - s, cx, cy + r);   // lanes hidden: down
        else
            triangle.addTriangle (cx, cy - r, cx + c, cy + s, cx - c, cy + s);   // lanes shown: up

        g.setColour (RollColours::cornerIcon);
        g.fillPath (triangle);
    }

    // As in the view selector, the outline is stroked after the clip is restored.
    g.setColour (RollColours::cornerIcon);
    g.strokePath (cellOutline, juce::PathStrokeType (1.0f));
}

//==============================================================================
const juce::MemoryBlock& getFoldIconPathData()
{
    // A function-local static: built on the first call only, and the reference returned stays
    // valid for the program's run.
    static const juce::MemoryBlock data = []
    {
        juce::Path icon;
        // The bar spans y 11 to 13, centred on the 24-unit box's middle line y = 12.
        icon.addRectangle (3.0f, 11.0f, 18.0f, 2.0f);
        // Arrow from above down onto the bar.
        icon.addRectangle (11.0f, 1.0f, 2.0f, 5.0f);
        // The tip stops at 9.5, 1.5 units above the bar; the lower tip at 14.5 leaves the same gap
        // below it.
        icon.addTriangle (7.0f, 5.0f, 17.0f, 5.0f, 12.0f, 9.5f);
        // Arrow from below up onto it.
        icon.addRectangle (11.0f, 18.0f, 2.0f, 5.0f);
        icon.addTriangle (7.0f, 19.0f, 17.0f, 19.0f, 12.0f, 14.5f);

        juce::MemoryOutputStream out;
        icon.writePathToStream (out);
        return out.getMemoryBlock();
    }();

    return data;
}

// Painting of the piano roll: only the rows and steps that meet the clip are drawn, and the
// keyboard strip comes from a picture that changes only with the rows.

#include "editors/PianoRoll.h"

#include "core/model/Track.h"
#include "core/TrevantDocument.h"
#include "editors/pianoroll/RollColours.h"
#include "editors/pianoroll/RollDrawing.h"
#include "editors/pianoroll/StepGeometry.h"
#include "ui/NoteNames.h"

#include <cmath>

// A per-paint snapshot. The constructor fills the geometry fields, paint fills the row fields, and
// findVisibleArea fills the visible rows and steps that the draw methods read.
struct PianoRoll::PaintContext
{
    // keyboard is min(width, keyboardWidth), so the step geometry never starts beyond the
    // component's right edge.
    PaintContext (const TrevantDocument& document, const Track& track, int w, int h)
        : width (w), height (h), keyboard ((float) juce::jmin (w, (int) keyboardWidth)),
          geometry (document, track.getSubdiv(), track.getNumSteps(), keyboard),
          subdiv (geometry.getStepsPerBeat()), stepWidth (geometry.getStepWidth()), zoom (document.zoom),
          stepView (track.stepView)
    {
    }

    // Row 0 is the bottom row. With 128 rows, height 20 and scroll 0, row 127's top is at y 0 and
    // row 0's top is at y 2540.
    float rowTop (int row) const noexcept { return (float) (numRows - 1 - row) * rowHeight - verticalScroll; }

    int width, height;
    float keyboard;
    StepGeometry geometry;
    int subdiv;
    float stepWidth, zoom;
    bool stepView;

    RowNotes rowNotes {};
    int numRows = 0;
    float rowHeight = 20.0f, verticalScroll = 0.0f, inset = 1.0f;

    int topRow = 0, bottomRow = 0;
    bool hasSteps = false;
    // firstStep 0 with lastStep -1 is an empty step range until findVisibleArea runs.
    int firstStep = 0, lastStep = -1;
    float yTop = 0, yBottom = 0, xLeft = 0, xRight = 0;
};

namespace
{
// Rows meeting [y0, y1): the top one (highest index) and the bottom one, clamped to the rows.
void visibleRows (int numRows, float rowHeight, float scroll, float y0, float y1, int& top, int& bottom)
{
    const auto clampRow = [numRows] (double r)
    {
        // A non-finite row, as a zero rowHeight would produce, becomes row 0 instead of an
        // undefined cast.
        return std::isfinite (r) ? (int) juce::jlimit (0.0, (double) (numRows - 1), r) : 0;
    };

    // For example, 128 rows, height 20, scroll 100 and y0..y1 = 0..200 give top = ceil(127 − 5) =
    // 122 and bottom = floor(127 − 15) = 112.
    top = clampRow (std::ceil ((numRows - 1) - ((double) scroll + y0) / rowHeight));
    bottom = clampRow (std::floor ((numRows - 1) - ((double) scroll + y1) / rowHeight));
}

// Where a note ends, in steps: its block in step view, its longer length in piano-roll view.
double noteEnd (const NoteEvent& cell, int step, int subdiv, bool stepView)
{
    // Ticks become steps as ticks / 960 × subdiv. With duration 480 and subdiv 4 the length is 2
    // steps, so a note at step 3 with offset 0.25 ends at 5.25.
    const double length = stepView ? 1.0
                                   : juce::jmax (cell.durationTick, cell.modulatedDuration) / 960.0 * subdiv;
    return step + cell.timingOffset + length;
}

juce::Colour noteColour (const NoteEvent& cell, int subStep)
{
    if (cell.muted)
        return RollColours::mutedNote;

    // The sub-step index is clamped into the per-sub-note offsets, and that offset is added to the
    // modulated velocity before it is mapped to a colour.
    const float offset = cell.deltaVelRelAdditive[juce::jlimit (0, NoteData::maxSubNotes - 1, subStep)];
    const auto colour = RollColours::velocityColour (cell.modulatedVelocity + offset);
    return cell.gated ? colour.withAlpha (RollColours::gatedAlpha) : colour;
}

void fillIfVisible (juce::Graphics& g, float x, float y, float w, float h)
{
    // Zero or negative sizes and non-finite x or width draw nothing.
    if (w > 0.0f && h > 0.0f && std::isfinite (x) && std::isfinite (w))
        g.fillRect (x, y, w, h);
}
}

//==============================================================================
void PianoRoll::findVisibleArea (PaintContext& c, juce::Rectangle<int> area) const
{
    visibleRows (c.numRows, c.rowHeight, c.verticalScroll, (float) area.getY(), (float) area.getBottom(), c.topRow, c.bottomRow);
    // Rows come from the clip's y range and steps from its x range. hasSteps is false when the
    // geometry finds no step in the clip.
    c.hasSteps = c.geometry.getVisibleSteps (area.getX(), area.getWidth(), c.firstStep, c.lastStep);

    c.yTop = c.rowTop (c.topRow);
    c.yBottom = c.rowTop (c.bottomRow) + c.rowHeight;
    // Both x bounds are shifted half a pixel. paintGrid takes that half pixel back for the
    // out-of-scale fills.
    c.xLeft = c.hasSteps ? c.geometry.stepToX (c.firstStep) + 0.5f : 0.0f;
    c.xRight = c.hasSteps ? c.geometry.stepToX (c.lastStep + 1) + 0.5f : 0.0f;
}

void PianoRoll::paint (juce::Graphics& g)
{
    PaintContext c (document, *track, getWidth(), getHeight());
    // With no rows only the background is drawn, and none of the visible-area fields are computed.
    c.numRows = getRowNotes (c.rowNotes);

    if (c.numRows < 1)
    {
        g.fillAll (RollColours::background);
        return;
    }

    c.rowHeight = getRowHeight();
    c.verticalScroll = verticalScroll;
    c.inset = noteInset;

    // Everything is limited to the clip, so a partial repaint draws only the steps and rows it
    // touches.
    const auto clip = g.getClipBounds();
    findVisibleArea (c, clip);

    // The grid is drawn directly: solid fills cost less than copying a picture of it would.
    g.fillAll (RollColours::background);

    if (c.hasSteps)
    {
        paintGrid (g, c);
        paintNotes (g, c);

        if (rubberBandActive)
        {
            const auto a = contentToLocal (rubberBandStart);
            const auto b = contentToLocal (rubberBandEnd);
            g.setColour (RollColours::rubberBand);
            g.fillRect (juce::Rectangle<float> (a, b));
        }

        // The overlay spans the visible steps with a 5 px margin at top and bottom. Its width and
        // height are clamped to zero, and its end step is exclusive (lastStep + 1).
        track->paintModulatorOverlay (g, { c.xLeft, 5.0f, juce::jmax (0.0f, c.xRight - c.xLeft), juce::jmax (0.0f, (float) c.height - 10.0f) },
                                      c.firstStep, c.lastStep + 1);
    }

    // The keyboard is drawn only when the clip reaches into the strip.
    if (clip.getX() < keyboardWidth)
        paintKeyboard (g, c);
}

void PianoRoll::paintGrid (juce::Graphics& g, const PaintContext& c)
{
    const auto& geometry = c.geometry;
    const float columnHeight = c.yBottom - c.yTop;

    // The dark beats are the background already; each lighter beat is one block. Its edges lie
    // under the grid lines drawn below.
    g.setColour (RollColours::lightBeat);
    // The loop moves one beat at a time. With subdiv 4 and steps 6..13 it visits 6→8, 8→12 and
    // 12→14. The last span is capped at lastStep + 1, and each span's shade follows its first
    // step.
    for (int s = c.firstStep; s <= c.lastStep;)
    {
        const int beatEnd = (s / c.subdiv + 1) * c.subdiv;
        const int end = juce::jmin (beatEnd, c.lastStep + 1);

        if (RollColours::beatColour (s, c.subdiv) == RollColours::lightBeat)
        {
            const float x = geometry.stepToX (s);
            fillIfVisible (g, x, c.yTop, geometry.stepToX (end) - x, columnHeight);
        }

        s = end;
    }

    // Out-of-scale rows are shaded only while a scale key is locked (key ≥ 0).
    if (track->getLockedScaleKey() >= 0)
    {
        g.setColour (RollColours::outOfScale);

        for (int r = c.bottomRow; r <= c.topRow; ++r)
            if (! track->isInLockedScale (c.rowNotes[(size_t) r]))
                fillIfVisible (g, c.xLeft - 0.5f, c.rowTop (r) - 0.5f, c.xRight - c.xLeft, c.rowHeight);
    }

    g.setColour (RollColours::gridLine);

    // rowTop (r − 1) is row r's bottom edge. Running r up to topRow + 1 draws the bottom of every
    // visible row plus the top of the highest.
    if (c.xRight > c.xLeft)
        for (int r = c.bottomRow; r <= c.topRow + 1; ++r)
            g.drawHorizontalLine ((int) (c.rowTop (r - 1) - 0.5f), c.xLeft, c.xRight);

    // One more vertical line than steps, to close the right edge of the last step.
    if (c.yBottom > c.yTop)
        for (int s = c.firstStep; s <= c.lastStep + 1; ++s)
            g.drawVerticalLine (geometry.gridLineX (s), c.yTop, c.yBottom);
}

void PianoRoll::paintNotes (juce::Graphics& g, const PaintContext& c)
{
    const bool moving = track->isMovingNotes();
    int startStep = c.firstStep;

    // In piano-roll view a long note that starts before the first step may reach into it.
    if (! c.stepView)
    {
        // In piano-roll view the scan looks for the earliest earlier step with a visible-row note
        // reaching firstStep. For example, with firstStep 8, a 4-step note at step 5 ends at 9, so
        // drawing starts at step 5.
        for (int i = 0; i < c.firstStep && startStep == c.firstStep; ++i)
        {
            for (int note : track->getStepNotes (i))
            {
                const int row = noteNumberToRow (note);

                if (row >= c.bottomRow && row <= c.topRow
                    && noteEnd (track->getNoteEvent (i, note), i, c.subdiv, false) >= c.firstStep)
                {
                    startStep = i;
                    break;
                }
            }
        }
    }

    for (int r = c.bottomRow; r <= c.topRow; ++r)
    {
        const int note = c.rowNotes[(size_t) r];

        for (int i = startStep; i <= c.lastStep; ++i)
        {
            const auto& cell = track->getNoteEvent (i, note);

            // A present cell is drawn once per sub-step, with the count clamped to 1..maxSubNotes,
            // provided its end reaches the first visible step.
            if (cell.present && noteEnd (cell, i, c.subdiv, c.stepView) >= c.firstStep)
                for (int j = 0; j < juce::jlimit (1, NoteData::maxSubNotes, cell.substepDiv); ++j)
                    paintNote (g, c, cell, r, i, j);

            // While notes are being moved, the note at a step's drag origin is also drawn.
            if (moving)
                if (const auto* shown = track->findDragOrigin (i, note))
                    for (int j = 0; j < juce::jlimit (1, NoteData::maxSubNotes, shown->substepDiv); ++j)
                        paintNote (g, c, *shown, r, i, j);
        }
    }
}

void PianoRoll::paintNote (juce::Graphics& g, const PaintContext& c, const NoteEvent& cell, int row, int step, int subStep)
{
    const float q = c.inset;
    const float p = c.stepWidth;
    const int divisions = juce::jlimit (1, NoteData::maxSubNotes, cell.substepDiv);
    const auto colour = noteColour (cell, subStep);
    const float y = c.rowTop (row) - 0.5f;
    const float barHeight = c.rowHeight - 2.0f * q;
    const auto offset = (float) (p * cell.timingOffset);

    if (c.stepView)
    {
        // Steps narrower than 16 px lose the horizontal gap, so a block never turns negative.
        const float qx = p * 0.125f < 2.0f * q ? 0.0f : q;
        // Each sub-step gets its own block. With 3 divisions, sub-step 1, step width 30 and qx 1,
        // the block starts 10 + 1 px into the step and is 8 px wide.
        const float x = c.geometry.stepToX (step + (double) subStep / divisions);
        const float w = p / (float) divisions - 2.0f * qx;
        const juce::Rectangle<float> block (x + qx + offset, y + q, w, barHeight);

        drawNoteBar (g, colour, false, block, w);

        if (cell.selected)
        {
            g.setColour (RollColours::selectionOutline);
            RollDrawing::fillFrame (g, block, 3.0f);
        }

        return;
    }

    // A 960-tick beat spans 4 × zoom pixels. At zoom 30, a 480-tick note is 60 px.
    const float pixelsPerTick = 4.0f * c.zoom / 960.0f;
    const float entered = pixelsPerTick * (float) cell.durationTick;
    const float modulated = pixelsPerTick * (float) cell.modulatedDuration;
    // The gap is dropped when either length is shorter than two insets, so neither width goes
    // negative.
    const float qx = (entered < 2.0f * q || modulated < 2.0f * q) ? 0.0f : q;
    const float w = entered - 2.0f * qx;
    const float m = modulated - 2.0f * qx;
    const float x = c.geometry.stepToX (step);
    const juce::Rectangle<float> bar (x + qx + offset, y + q, w, barHeight);

    // The length bar is drawn once per note, at sub-step 0. It takes the outline form when the
    // note is divided.
    if (subStep == 0)
        drawNoteBar (g, colour, divisions >= 2, bar, m);

    if (divisions >= 2)
    {
        g.setColour (colour);

        // false spaces sub-steps across one step. true spaces them across the modulated duration:
        // 960 ticks, 4 divisions and subdiv 4 put them one step apart, each zoom − 2qx wide.
        if (! cell.ssDivMethod)
        {
            const float xs = c.geometry.stepToX (step + (double) subStep / divisions) + qx + offset;
            fillIfVisible (g, xs, y + q, p / (float) divisions - 2.0f * qx, barHeight);
        }
        else
        {
            const double beats = cell.modulatedDuration / 960.0;
            const float xs = c.geometry.stepToX (step + beats / divisions * subStep * c.subdiv) + qx + offset;
            fillIfVisible (g, xs, y + q, 4.0f * c.zoom * (float) beats / (float) divisions - 2.0f * qx, barHeight);
        }
    }

    // The selection frame is drawn with the last sub-step, so it lies over every sub-step fill.
    if (cell.selected && subStep == divisions - 1 && w > 0.0f)
    {
        g.setColour (RollColours::selectionOutline);
        RollDrawing::fillFrame (g, bar, 3.0f);
    }
}

void PianoRoll::drawNoteBar (juce::Graphics& g, juce::Colour colour, bool outlineForm,
                             juce::Rectangle<float> entered, float modulatedWidth)
{
    const float x = entered.getX(), y = entered.getY(), w = entered.getWidth(), h = entered.getHeight();
    // A negative modulated width counts as zero.
    const float m = juce::jmax (0.0f, modulatedWidth);

    // Solid form: the entered width is filled first. If the modulated width m is shorter, the part
    // past m is brightened; if longer, a darker extension runs past the entered end. For example,
    // w 60 and m 40 brighten 40..60.
    if (! outlineForm)
    {
        g.setColour (colour);
        fillIfVisible (g, x, y, w, h);

        if (m < w)
        {
            g.setColour (colour.brighter (0.3f));
            fillIfVisible (g, x + m, y, w - m, h);
        }
        else if (m > w)
        {
            g.setColour (colour.darker (0.3f));
            fillIfVisible (g, x + juce::jmax (0.0f, w), y, m - juce::jmax (0.0f, w), h);
        }

        return;
    }

    // A note divided into sub-steps: the length after the chain as an outline, the difference
    // from the entered length dashed.
    g.setColour (colour);

    if (m > 0.0f && h > 0.0f)
        RollDrawing::fillFrame (g, { x, y, m, h }, 1.0f);

    // Equal lengths need no difference marks.
    if (m == w || ! std::isfinite (w))
        return;

    // Shorter: dashes outline the top, right and bottom of the part beyond m. Longer: only the
    // entered end gets a dashed edge inside the solid outline.
    if (m < w)
    {
        RollDrawing::fillDashedLine (g, { x + m, y }, { x + w, y }, 0.5f);
        RollDrawing::fillDashedLine (g, { x + w, y }, { x + w, y + h }, 0.5f);
        RollDrawing::fillDashedLine (g, { x + m, y + h }, { x + w, y + h }, 0.5f);
    }
    else
    {
        RollDrawing::fillDashedLine (g, { x + w, y }, { x + w, y + h }, 0.5f);
    }
}

//==============================================================================
void PianoRoll::paintKeyboard (juce::Graphics& g, const PaintContext& c)
{
    // The key holds every input the strip lambda reads, besides the height and width passed
    // alongside it, including the hovered row and the current font height used for labels.
    RollPictureKey key;
    key.rowNotes = c.rowNotes;
    key.numRows = c.numRows;
    key.rowHeight = c.rowHeight;
    key.verticalScroll = c.verticalScroll;
    key.hoveredRow = hoveredRow;
    key.fontHeight = g.getCurrentFont().getHeight();

    keyboardCache.draw (g, key, keyboardWidth, c.height, [&c, this] (juce::Graphics& strip)
    {
        int top = 0, bottom = 0;
        // Rows are found over the whole strip height, not the clip, because the picture covers the
        // full strip.
        visibleRows (c.numRows, c.rowHeight, c.verticalScroll, 0.0f, (float) c.height, top, bottom);

        const float h = c.rowHeight;
        // Below 10 px rows are compact: hovering does not darken the key, and labels are sparse.
        const bool compact = h < 10.0f;

        for (int r = bottom; r <= top; ++r)
        {
            bool white = true;
            // getNoteName sets white to choose between white-key and black-key colours.
            getNoteName (c.rowNotes[(size_t) r], &white);
            auto colour = RollColours::keyColour (white);

            if (r == hoveredRow && ! compact)
                colour = colour.darker (0.4f);

            strip.setColour (colour);
            strip.fillRect (0.0f, c.rowTop (r), (float) keyboardWidth, h);
        }

        // Labels are 4 px shorter than the row and never negative.
        const int labelHeight = juce::roundToInt (juce::jmax (h - 4.0f, 0.0f));

        for (int r = bottom; r <= top; ++r)
        {
            const float y = c.rowTop (r);
            const auto name = getNoteName (c.rowNotes[(size_t) r]);

            if (! compact)
            {
                strip.setColour (r == hoveredRow ? juce::Colours::white : juce::Colours::black);
                strip.drawFittedText (name, 2, juce::roundToInt (y + 2.0f), 16, labelHeight, juce::Justification::centred, 1, 0.2f);
                continue;
            }

            // Small rows: a label every octave of rows and on the hovered row, none next to it.
            const bool octaveRow = r % 12 == 0;
            // For example, with row 25 hovered, row 24 loses its octave label (it is adjacent)
            // while row 25 shows its own.
            const bool nextToHovered = hoveredRow >= 0 && std::abs (r - hoveredRow) == 1;

            if (! (r == hoveredRow || (octaveRow && ! nextToHovered)))
                continue;

            strip.setColour (juce::Colours::black);
            strip.drawFittedText (name, 2, juce::roundToInt (y + 4.0f), 16, labelHeight, juce::Justification::centredBottom, 1, 0.2f);
            // A line along the labelled row's bottom edge separates it from the row below.
            strip.drawHorizontalLine ((int) (y + h), 0.0f, (float) keyboardWidth);
        }
    });
}

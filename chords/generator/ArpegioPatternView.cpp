/*
 * Draws and edits the generator's arpeggio grid, working on the generator's own pattern by
 * reference, so every edit lands in the generator at once and is followed only by a repaint. paint
 * lays out the note-label column, the white length handle in the header strip, and the cells, with
 * slots past the pattern's length darkened. mouseDown does one of three things: a popup click
 * opens the clear menu, a click on the handle starts a length drag, and any other click toggles a
 * cell. mouseDrag then either resizes the pattern or paints cells, and mouseUp resets the drag
 * state. The wheel over the label column steps the generator's requested centre note.
 */
#include "chords/generator/ArpegioPatternView.h"

#include "chords/TimingPatternGenerator.h"
#include "chords/generator/GeneratorColours.h"
#include "chords/generator/ToolIcons.h"
#include "ui/NoteNames.h"

namespace
{
    constexpr int numSlots = ArpegioPattern::numSlots;
    constexpr int numPatternRows = ArpegioPattern::numRows;
    constexpr int highestCentreNote = 127;

    juce::Rectangle<float> cellRect (float x, float y, float w, float h)
    {
        // Insets by half a pixel and shrinks by one, leaving a one-pixel gap between neighbouring
        // cells; jmax keeps cells thinner than a pixel from getting a negative size.
        return { x + 0.5f, y + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f) };
    }
}

ArpegioPatternView::ArpegioPatternView (DefaultTimingGenerator& g)
    : generator (g),
      pattern (g.arpeggioPattern),
      editCursor (ToolIcons::pencilCursor()),
      eraseCursor (ToolIcons::eraserCursor())
{
    setOpaque (true);
}

ArpegioPatternView::~ArpegioPatternView() = default;

float ArpegioPatternView::getSlotWidth() const noexcept
{
    // jmin makes the result 0, not negative, when the view is narrower than the label column;
    // canDivide relies on this. For example, a width of labelWidth + 160 gives 160 / numSlots per
    // slot.
    return (float) (getWidth() - juce::jmin (getWidth(), labelWidth)) / numSlots;
}

float ArpegioPatternView::getRowHeight() const noexcept
{
    return (float) (getHeight() - juce::jmin (getHeight(), headerHeight)) / numPatternRows;
}

float ArpegioPatternView::getHandleX() const noexcept
{
    // The right edge of the last slot inside the length: a length of 4 puts it at labelWidth + 4
    // slot widths.
    return (float) labelWidth + (float) pattern.length * getSlotWidth();
}

void ArpegioPatternView::paint (juce::Graphics& g)
{
    g.fillAll (GeneratorColours::background);

    if (! canDivide())
        return;

    const float sw = getSlotWidth(), rh = getRowHeight();
    const float handleX = getHandleX();

    juce::Path handle;
    // The triangle's vertical edge stands at handleX and its tip lies headerHeight pixels to the
    // left; mouseDown hit-tests exactly that horizontal span.
    handle.addTriangle (handleX, 0.0f, handleX, (float) headerHeight, handleX - headerHeight, 0.0f);
    g.setColour (juce::Colours::white);
    g.fillPath (handle);

    g.setFont (10.0f);
    // Fetched once per paint. When the list is empty the label column is not filled at all. Rows
    // past the list's end get the label fill but no text.
    const auto rowNotes = generator.fetchRowNotes();
    const auto labelText = GeneratorColours::labelText;

    for (int row = numPatternRows - 1; row >= 0; --row)
    {
        // Flips the rows so that row 0 is drawn at the bottom and the top row starts right under
        // the header.
        const float y = (float) headerHeight + (float) (numPatternRows - 1 - row) * rh;

        if (! rowNotes.empty())
        {
            g.setColour (GeneratorColours::label);
            g.fillRect (cellRect (0.0f, y, (float) labelWidth, rh));

            if (row < (int) rowNotes.size())
            {
                g.setColour (labelText);
                g.drawFittedText (getNoteName (rowNotes[(size_t) row]),
                                  juce::Rectangle<float> (0.0f, y, (float) labelWidth, rh).toNearestInt(),
                                  juce::Justification::centred, 1);
            }
        }

        for (int slot = 0; slot < numSlots; ++slot)
        {
            // Cells are indexed [slot][row]; any value of 1 or more draws as on.
            auto colour = pattern.cells[(size_t) slot][(size_t) row] >= 1 ? GeneratorColours::on : GeneratorColours::off;

            if (slot >= pattern.length)
                colour = GeneratorColours::halved (colour);

            g.setColour (colour);
            g.fillRect (cellRect ((float) labelWidth + (float) slot * sw, y, sw, rh));
        }
    }
}

void ArpegioPatternView::mouseMove (const juce::MouseEvent& e)
{
    // The tool cursor shows only over the cell area, and not while the length is being dragged.
    if (e.y > headerHeight && e.x > labelWidth && ! draggingLength)
        setMouseCursor (editMode ? editCursor : eraseCursor);
    else
        setMouseCursor (juce::MouseCursor::ParentCursor);
}

void ArpegioPatternView::mouseDown (const juce::MouseEvent& e)
{
    // Guards the divisions by slot width and row height used in toggleCellAt and mouseDrag.
    if (! canDivide())
        return;

    // Checked before the header test, so a popup click anywhere opens the menu rather than
    // touching a cell or the handle.
    if (e.mods.isPopupMenu())
    {
        showClearMenu();
        return;
    }

    // A header click never toggles a cell; outside the handle's span it does nothing.
    if (e.y <= headerHeight)
    {
        const float handleX = getHandleX();

        if ((float) e.x >= handleX - headerHeight && (float) e.x <= handleX)
        {
            // Stored so the drag offset is applied to the length at the press, not to the running
            // value.
            dragStartLength = pattern.length;
            draggingLength = true;
        }

        return;
    }

    toggleCellAt (e, false);
}

void ArpegioPatternView::mouseDrag (const juce::MouseEvent& e)
{
    if (! canDivide() || e.mods.isPopupMenu())
        return;

    if (draggingLength)
    {
        // Truncated toward zero: with 10-pixel slots, a drag of +25 adds 2 slots and one of -5
        // adds none. jlimit keeps the length within 1..numSlots.
        const auto slots = (int) ((float) e.getDistanceFromDragStartX() / getSlotWidth());
        const int length = juce::jlimit (1, numSlots, dragStartLength + slots);

        if (length != pattern.length)
        {
            pattern.length = length;
            repaint();
        }

        return;
    }

    // force true: a drag in edit mode paints cells on instead of flipping each one it crosses.
    toggleCellAt (e, true);
}

void ArpegioPatternView::mouseUp (const juce::MouseEvent&)
{
    // Cleared so that the next press on the cell last touched is not skipped as a repeat.
    lastRow = lastSlot = -1;
    draggingLength = false;
}

void ArpegioPatternView::toggleCellAt (const juce::MouseEvent& e, bool force)
{
    // Truncated toward zero: up to one cell left of or above the area still maps to the edge.
    const int row = numPatternRows - 1 - (int) ((float) (e.y - headerHeight) / getRowHeight());
    const int slot = (int) ((float) (e.x - labelWidth) / getSlotWidth());

    // Skips the cell touched last, so a drag that stays inside one cell edits it only once.
    if (row == lastRow && slot == lastSlot)
        return;

    if (! juce::isPositiveAndBelow (row, numPatternRows) || ! juce::isPositiveAndBelow (slot, numSlots))
        return;

    // Only in-range cells are recorded, since the range test above returns first.
    lastRow = row;
    lastSlot = slot;

    auto& cell = pattern.cells[(size_t) slot][(size_t) row];

    // In edit mode, force sets the cell on, and without force a cell below 1 turns on while any
    // other is cleared. Erase mode clears on both click and drag.
    if (editMode)
        cell = (force || cell < 1) ? ArpegioPattern::cellOn : 0;
    else if (cell > 0)
        cell = 0;

    repaint();
}

void ArpegioPatternView::showClearMenu()
{
    juce::PopupMenu menu;
    // The menu runs asynchronously, so the view may be gone when Clear is chosen; the weak
    // reference turns null then and the callback does nothing.
    menu.addItem ("Clear", [safe = juce::WeakReference<ArpegioPatternView> (this)]
    {
        if (safe != nullptr)
        {
            safe->pattern.clear();
            safe->repaint();
        }
    });
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition());
}

void ArpegioPatternView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Only the label column reacts to the wheel.
    if (e.x >= labelWidth)
        return;

    // before is the resolved note to move away from; saved is the raw request, restored when no
    // other note is found.
    const int before = generator.fetchCentreNote();
    const int saved = generator.centreNote;
    const int direction = wheel.deltaY > 0.0f ? 1 : -1;

    // Moves the requested centre until the resolved note changes: the next note the track's
    // scale accepts. Nothing moves at the ends of the range.
    if ((direction > 0 && saved > highestCentreNote - 1) || (direction < 0 && saved < 1))
        return;

    // The loop ends because each pass moves centreNote one step toward a bound that the test below
    // catches.
    while (true)
    {
        generator.centreNote += direction;
        const int resolved = generator.fetchCentreNote();

        // Accepted only when the resolved note lies in 0..127 and differs from the starting one.
        if (juce::isPositiveAndNotGreaterThan (resolved, highestCentreNote) && resolved != before)
        {
            repaint();
            return;
        }

        // Stops once the request reaches 127 or 0 and restores the saved request, so a scroll that
        // finds no new note changes nothing and skips the repaint.
        if ((direction > 0 && generator.centreNote > highestCentreNote - 1) || (direction < 0 && generator.centreNote <= 0))
        {
            generator.centreNote = saved;
            return;
        }
    }
}

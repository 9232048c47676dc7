// The piano roll's life, geometry, layout, timer and its reactions to the track. Painting,
// gestures, keys and menus are in editors/pianoroll/.

#include "editors/PianoRoll.h"

#include "core/model/Pattern.h"
#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"
#include "core/platform/Platform.h"
#include "editors/TrackPanel.h"
#include "editors/pianoroll/CursorTrail.h"
#include "editors/pianoroll/StepGeometry.h"
#include "editors/pianoroll/ToolCursors.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

#include <cmath>

PianoRoll::PianoRoll (TrevantDocument& doc, std::shared_ptr<Pattern> p, std::shared_ptr<Track> t)
    : document (doc), pattern (std::move (p)), track (std::move (t)),
      foldToggle ("Fold", getFoldIconPathData().getData(), (int) getFoldIconPathData().getSize(),
                  juce::Colour (0xff1f1f1f), juce::Colour (0xff808080), juce::Colour (0xffffffff))
{
    // The clock is a replaceable function; each timer tick passes its value to the track's flash
    // update.
    clock = [] { return (juce::int64) Platform::currentTimeMillis(); };

    // Registers the roll for document-driven repaints; the destructor removes every entry for it.
    document.pianoRollsToRepaint.add (this);
    setWantsKeyboardFocus (true);

    // Row 0 of the selector stands for the step view, matching viewSelected, which sets stepView
    // when row is 0.
    viewSelector.selectCell (0, track->stepView ? 0 : 1);
    viewSelector.onStateChange = [this] (int state, int column, int row) { viewSelected (state, column, row); };

    foldToggle.setClickingTogglesState (true);
    foldToggle.setTooltip ("Fold MIDI notes");
    foldToggle.setToggleState (track->foldMidiNote, juce::dontSendNotification);
    foldToggle.onClick = [this] { foldToggled(); };

    setOpaque (true);

    lanesButton.setCellState (0, 0, track->showDetailView ? 1 : 0, false);
    lanesButton.onStateChange = [this] (int state, int, int) { detailViewToggled (state); };

    addAndMakeVisible (viewSelector);
    addAndMakeVisible (foldToggle);
    addAndMakeVisible (lanesButton);

    // The timer starts and the track listener is added only after every control is set up.
    startTimer (timerIntervalMs);
    ToolCursors::ensureCreated();
    track->addInfoListener (this);
}

PianoRoll::~PianoRoll()
{
    // The listener and the timer are stopped first, so no track notification or tick can reach the
    // roll while its gesture is abandoned and it leaves the repaint list.
    track->removeInfoListener (this);
    stopTimer();
    abandonGesture();
    document.pianoRollsToRepaint.removeAllInstancesOf (this);
}

//==============================================================================
int PianoRoll::getNumRows() const
{
    // Folded, there is one row per used note. Otherwise there is one row per note of the inclusive
    // range, so a range of 36..47 gives 12 rows and a reversed range gives 0.
    if (track->foldMidiNote)
        return track->getUsedNotes().size();

    return juce::jmax (0, track->getRangeEnd() - track->getRangeStart() + 1);
}

float PianoRoll::getRowHeight() const
{
    // A non-finite zoom falls back to 1. The clamp to 0.25..2 keeps rows between 5 and 40 px high.
    const double zoom = std::isfinite (track->verticalZoom) ? track->verticalZoom : 1.0;
    return (float) (20.0 * juce::jlimit (0.25, 2.0, zoom));
}

float PianoRoll::getStepWidth() const
{
    // Four zoom units per beat, divided among the subdivisions. For example, zoom 20 with subdiv 4
    // gives 20 px per step. A subdiv below 1 is treated as 1.
    return document.zoom * 4.0f / (float) juce::jmax (1, track->getSubdiv());
}

int PianoRoll::getRowNotes (RowNotes& notes) const
{
    int rows = 0;

    if (track->foldMidiNote)
    {
        for (int note : track->getUsedNotes())
            notes[(size_t) rows++] = note;
    }
    else
    {
        // Unfolded rows count up from the range start, limited to the size of the array.
        const int count = juce::jmin (getNumRows(), (int) notes.size());

        for (; rows < count; ++rows)
            notes[(size_t) rows] = track->getRangeStart() + rows;
    }

    return rows;
}

int PianoRoll::rowToNoteNumber (int row) const
{
    // Any row outside 0..getNumRows() - 1 maps to -1.
    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return -1;

    if (! track->foldMidiNote)
        return track->getRangeStart() + row;

    // Folded rows are found by walking the used notes up to the row's index.
    int index = 0;
    for (int note : track->getUsedNotes())
        if (index++ == row)
            return note;

    return -1;
}

int PianoRoll::noteNumberToRow (int noteNo) const
{
    if (track->foldMidiNote)
    {
        const auto& used = track->getUsedNotes();
        return used.contains (noteNo) ? used.indexOf (noteNo) : -1;
    }

    const int row = noteNo - track->getRangeStart();
    return juce::isPositiveAndBelow (row, getNumRows()) ? row : -1;
}

int PianoRoll::getRowAt (float y) const
{
    // Row 0 is drawn at the bottom. With 10 rows of 20 px and no scroll: y = 0 and y = 10 give row
    // 9, y = 20 gives 8, y = 190 gives 0, and y = 200 gives -1. Positions above the rows give
    // values of getNumRows() or more. The clamp keeps the cast to int in range.
    const double r = std::ceil ((double) (getNumRows() - 1) - ((double) y + verticalScroll) / getRowHeight());
    return (int) juce::jlimit (-1.0e6, 1.0e6, r);
}

float PianoRoll::getRowTop (int row) const
{
    // The inverse of getRowAt: with 10 rows of 20 px, row 9's top is at 0 minus the scroll and row
    // 0's is at 180 minus the scroll.
    return (float) (getNumRows() - 1 - row) * getRowHeight() - verticalScroll;
}

void PianoRoll::setVerticalScroll (float newScroll)
{
    // A non-finite request becomes 0 before clamping to the scrollable range.
    verticalScroll = juce::jlimit (0.0f, getMaxVerticalScroll(), std::isfinite (newScroll) ? newScroll : 0.0f);
    repaint();
}

float PianoRoll::getMaxVerticalScroll() const
{
    return juce::jmax (0.0f, (float) getNumRows() * getRowHeight() - (float) getHeight());
}

float PianoRoll::getMaxHorizontalScroll() const
{
    // The content is every step plus a 200 px margin, and the keyboard strip is not part of the
    // visible width.
    const float content = getStepWidth() * (float) track->getNumSteps() + 200.0f;
    return juce::jmax (0.0f, content - (float) (getWidth() - keyboardWidth));
}

juce::Point<float> PianoRoll::localToContent (juce::Point<float> local) const
{
    // Horizontal scroll is the document's, shared by every roll, while vertical scroll belongs to
    // this roll.
    return { local.x + document.horizontalScroll - (float) keyboardWidth, local.y + verticalScroll };
}

juce::Point<float> PianoRoll::contentToLocal (juce::Point<float> content) const
{
    return { content.x - document.horizontalScroll + (float) keyboardWidth, content.y - verticalScroll };
}

void PianoRoll::centreVertically()
{
    const int rows = getNumRows();

    if (rows < 1)
        return;

    const float h = getRowHeight();
    const float halfView = (float) getHeight() / 2.0f;
    double centreRow = 0.0;

    if (track->foldMidiNote)
    {
        centreRow = (rows - 1) / 2.0;
    }
    else
    {
        // Unfolded, the centre is the mean row offset of every listed note in the stored steps.
        // Without any notes it is document.centreNoteNo's offset.
        double sum = 0.0;
        int count = 0;

        for (const auto& [step, stored] : track->getStoredSteps())
        {
            for (int note : stored.getListed())
            {
                sum += note - track->getRangeStart();
                ++count;
            }
        }

        centreRow = count > 0 ? sum / count : (double) (document.centreNoteNo - track->getRangeStart());
    }

    // The centre row's middle at the view's middle, then to the nearest row edge: an odd half
    // view or a mean between two notes would otherwise cut the top and bottom rows.
    const auto v = (((rows - 1) - centreRow) * h - halfView + h / 2.0) / h;
    // Worked for 10 rows of 20 px in a 100 px view with centreRow 4.5: v = ((9 - 4.5) * 20 - 50 +
    // 10) / 20 = 2.5, which rounds to 3, giving a scroll of 60, within the limit of 200 - 100.
    verticalScroll = juce::jlimit (0.0f, juce::jmax (0.0f, (float) rows * h - (float) getHeight()),
                                   (float) std::round (v) * h);
    // The flag is set only once the roll has a height, so a call made before layout lets resized
    // centre again.
    scrollPlaced = scrollPlaced || getHeight() > 0;
    repaint();
}

void PianoRoll::bringNotesIntoView (int lowest, int highest)
{
    int lowRow = -1, highRow = -1;

    // Notes outside 0..numNotes - 1 are never looked up, and notes without a row (outside the
    // range, or unused when folded) are skipped.
    for (int note = juce::jmax (0, lowest); note <= juce::jmin (Track::numNotes - 1, highest); ++note)
    {
        const int row = noteNumberToRow (note);

        if (row < 0)
            continue;

        lowRow = lowRow < 0 ? row : juce::jmin (lowRow, row);
        highRow = juce::jmax (highRow, row);
    }

    if (highRow < 0)
        return;

    const float h = getRowHeight();

    // If the whole span is already visible, nothing moves.
    if (getRowTop (highRow) >= 0.0f && getRowTop (lowRow) + h <= (float) getHeight())
        return;

    const double middleRow = (lowRow + highRow) / 2.0;
    // Centres the span's middle row; setVerticalScroll clamps the result and repaints.
    setVerticalScroll ((float) (((getNumRows() - 1) - middleRow) * h - getHeight() / 2.0 + h / 2.0));
    scrollPlaced = true;
}

void PianoRoll::bringStepsIntoView (int first, int last)
{
    const int steps = track->getNumSteps();

    if (! juce::isPositiveAndBelow (first, steps))
        return;

    // The scroll bar is found lazily through the main component and kept for later calls.
    if (scrollBar == nullptr)
        if (auto* main = findParentComponentOfClass<TrevantMainComponent>())
            scrollBar = &main->getScrollBar();

    if (scrollBar == nullptr)
        return;

    // A last step before first or past the end stands for the final step.
    if (last < first || last >= steps)
        last = steps - 1;

    const float p = getStepWidth();
    const float left = (float) first * p - document.horizontalScroll - 0.5f + (float) keyboardWidth;
    const float right = (float) (last + 1) * p - document.horizontalScroll - 0.5f + (float) keyboardWidth;

    // Visible means between the keyboard strip and the corner column.
    if (left >= (float) keyboardWidth && right <= (float) (getWidth() - cornerColumnWidth))
        return;

    const float start = (float) first * p - 0.5f + (float) keyboardWidth - 50.0f;
    // The range start is first * p - 0.5 + keyboardWidth - 50, clamped to
    // 0..getMaxHorizontalScroll().
    scrollBar->setCurrentRangeStart (juce::jlimit (0.0f, getMaxHorizontalScroll(), start), juce::sendNotificationSync);
}

void PianoRoll::keepScrollOf (const PianoRoll& previous)
{
    // Copying the flag as well keeps resized from re-centring the new roll.
    verticalScroll = previous.verticalScroll;
    scrollPlaced = previous.scrollPlaced;
}

//==============================================================================
void PianoRoll::resized()
{
    // Centred when the roll first gets its size; after that a resize (another row height, the
    // header's width, the window) keeps the rows where the person left them.
    if (scrollPlaced)
        setVerticalScroll (verticalScroll);
    else
        centreVertically();

    layoutCornerControls();
}

void PianoRoll::layoutCornerControls()
{
    const int w = getWidth();
    const int h = getHeight();
    // The corner column is at most cornerColumnWidth wide, and the lanes button takes its bottom
    // 20 px.
    const int c = juce::jmin (w, cornerColumnWidth);
    const int d = juce::jmin (h, 20);

    lanesButton.setBounds (w - c, h - d, c, d);

    const int rest = h - d;
    const int e = juce::jmin (rest, 40);

    // Worked heights: at h = 100, d = 20, rest = 80 and e = 40, so the selector takes 0..40 and
    // the fold toggle 42..62. At h = 70 only the selector fits. Below 60 only the lanes button
    // stays.
    if (h >= 82)
    {
        const int g = juce::jmin (rest - e, 2);
        viewSelector.setBounds (w - c, 0, c, e);
        foldToggle.setBounds (w - c, e + g, c, juce::jmin (rest - e - g, 20));
    }
    else if (h >= 60)
    {
        viewSelector.setBounds (w - c, 0, c, e);
        foldToggle.setBounds ({});
    }
    else
    {
        viewSelector.setBounds ({});
        foldToggle.setBounds ({});
    }
}

//==============================================================================
void PianoRoll::trackInfoUpdated (int flags)
{
    // dontSendNotification keeps foldToggled, and with it the re-centring, from running on an
    // outside change.
    if ((flags & TrackInfoFlag::settings) != 0)
        foldToggle.setToggleState (track->foldMidiNote, juce::dontSendNotification);

    if ((flags & (TrackInfoFlag::notes | TrackInfoFlag::modifiers | TrackInfoFlag::layout)) != 0)
        repaint();
}

// The view and the fold are saved with the track, but only show its notes another way.
void PianoRoll::viewSelected (int, int, int row)
{
    track->stepView = row == 0;
    // Marks the view change without making an undo step.
    document.markViewChanged();
    repaint();
}

void PianoRoll::foldToggled()
{
    track->foldMidiNote = foldToggle.getToggleState();
    // Folding changes the row count and the row-to-note mapping, so the old scroll no longer
    // points at the same notes.
    centreVertically();
    document.markViewChanged();
    repaint();
}

void PianoRoll::detailViewToggled (int state)
{
    track->showDetailView = state == 1;
    repaint();

    // The row grows or shrinks by the lanes, and the column of rows follows.
    if (auto* panel = findParentComponentOfClass<TrackPanel>())
        panel->updateDetailView();

    if (auto* view = findParentComponentOfClass<PatternViewComponent>())
        view->fitToRows();

    document.markViewChanged();
}

//==============================================================================
bool PianoRoll::isDragInProgress() const
{
    return track->isMovingNotes() || track->isResizingNotes();
}

void PianoRoll::timerCallback()
{
    if (scrollBar == nullptr)
        if (auto* main = findParentComponentOfClass<TrevantMainComponent>())
            scrollBar = &main->getScrollBar();

    // The flash state is advanced on every tick, even during a drag, though the repaint below is
    // then skipped.
    const bool flashChanged = track->updateFlashState (clock());

    autoScrollToCursor();

    // While a rubber band or a note drag is active, only edge scrolling runs on this tick, and
    // edgeScroll repaints itself when it moves.
    if (rubberBandActive || isDragInProgress())
    {
        edgeScroll();
        return;
    }

    // A change in flash state repaints the whole roll; otherwise only the area the cursor trail
    // crossed is repainted.
    if (flashChanged)
        repaint();
    else
        CursorTrail::repaintCrossedArea (document, *this);
}

void PianoRoll::autoScrollToCursor()
{
    // Requires playback, auto-scroll and a known scroll bar.
    if (document.playing.load() == 0 || ! document.autoScroll || scrollBar == nullptr)
        return;

    bool inCurrentPattern = false;
    const double position = document.getPositionInCurrentPattern (inCurrentPattern);

    if (! inCurrentPattern || ! std::isfinite (position))
        return;

    const float x = document.convertPosition ((float) position, false);

    // Jumps only when the play position's x lies before 0 or within 50 px of the right edge.
    if (x > (float) getWidth() - 50.0f || x < 0.0f)
    {
        // For example, zoom 20 and position 8 give 640 - 0.5 + 20 - 50 = 609.5 before the clamp.
        const float start = 4.0f * document.zoom * (float) position - 0.5f + 20.0f - 50.0f;
        scrollBar->setCurrentRangeStart (juce::jlimit (0.0f, getMaxHorizontalScroll(), start), juce::sendNotificationSync);
    }
}

void PianoRoll::edgeScroll()
{
    // Each axis moves by one pixel per tick, toward the side where the last mouse position lies
    // outside the roll.
    const int dx = lastMousePosition.x > getWidth() ? 1 : (lastMousePosition.x < 0 ? -1 : 0);
    const int dy = lastMousePosition.y > getHeight() ? 1 : (lastMousePosition.y < 0 ? -1 : 0);

    if (dx == 0 && dy == 0)
        return;

    // The horizontal scroll goes through the scroll bar, while the vertical scroll is this roll's
    // own and is set directly.
    const float start = juce::jlimit (0.0f, getMaxHorizontalScroll(), document.horizontalScroll + (float) dx);
    verticalScroll = juce::jlimit (0.0f, getMaxVerticalScroll(), verticalScroll + (float) dy);

    if (scrollBar != nullptr)
        scrollBar->setCurrentRangeStart (start, juce::sendNotificationSync);

    // The band's end is kept in content coordinates, so it follows the pointer as the view scrolls
    // under it.
    rubberBandEnd = localToContent (lastMousePosition.toFloat());
    repaint();
}

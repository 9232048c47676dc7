// Mouse and wheel editing of the piano roll. Every gesture keeps one undo record from press to
// release and records it only when the track changed; every note it sounds stops on release.

#include "editors/PianoRoll.h"

#include "core/model/Pattern.h"
#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"
#include "editors/pianoroll/ToolCursors.h"
#include "modifiers/editors/controls/ModifierGesture.h"

#include <cmath>

namespace
{
// Clamps the magnitude to limit and keeps the sign: -0.1 with limit 0.04 gives -0.04.
float signedMin (float value, float limit)
{
    return value < 0.0f ? -juce::jmin (-value, limit) : juce::jmin (value, limit);
}
}

//==============================================================================
NoteData PianoRoll::makeDrawnNote (bool selected) const
{
    NoteData data;
    data.velocity = document.defaultVelocity;
    // By the hit test's conversion (960 ticks per beat, subdiv steps per beat), 120 ticks with
    // subdiv 4 spans half a step.
    data.durationTick = 120;
    data.selected = selected;
    return data;
}

// Must be called before the track changes: the record's before-state is the track as it is now.
std::unique_ptr<NonRecoverableTrackContnetChangeAction> PianoRoll::startRecord() const
{
    // A modifier gesture still open is recorded first, so its undo step comes before this one.
    ModifierGesture::endAllOpenGestures();

    auto record = std::make_unique<NonRecoverableTrackContnetChangeAction> (&document, pattern->getUuid());
    record->captureBefore (*track);
    return record;
}

// Consumes the record: it goes to the action manager when performed, else it is destroyed. always
// records even an unchanged track; the result tells whether it was performed.
bool PianoRoll::finishRecord (std::unique_ptr<NonRecoverableTrackContnetChangeAction> record, bool always)
{
    if (record == nullptr)
        return false;

    record->captureAfter (*track);

    if (! always && ! record->isChanged())
        return false;

    document.getActionManager().perform (std::move (record));
    return true;
}

void PianoRoll::openPendingAction()
{
    pendingAction = startRecord();
}

// Leaves pendingAction null; with no pending record finishRecord returns false and does nothing.
void PianoRoll::finishPendingAction (bool always)
{
    finishRecord (std::move (pendingAction), always);
}

// When edit returns false the record is dropped unperformed; otherwise it is recorded if the track
// changed, or in any case when `when` is whenReported.
void PianoRoll::recordEdit (const std::function<bool()>& edit, RecordWhen when)
{
    auto record = startRecord();

    if (edit())
        finishRecord (std::move (record), when == RecordWhen::whenReported);
}

void PianoRoll::eraseHitNote (const NoteHit& hit)
{
    if (! hit.isHit())
        return;

    track->removeNote (hit.step, hit.noteNo, true);
    repaint();
}

bool PianoRoll::isScaleAllowed (int noteNo) const
{
    return track->isInLockedScale (noteNo);
}

void PianoRoll::notifyNotesChanged()
{
    track->notifyInfoListeners (TrackInfoFlag::notes);
}

void PianoRoll::setAutoScrollOff()
{
    document.autoScroll = false;
    document.notifyListeners (DocInfoFlag::autoScroll, false);
}

void PianoRoll::stopSounding()
{
    keyPreviewActive = false;
    nudgeSounding = false;
    track->stopAudition();
}

void PianoRoll::abandonGesture()
{
    // The roll goes away with the mouse still down (the track was replaced by an undo, the row
    // removed): the gesture ends as a release would, on a track that is still in the pattern.
    const bool trackInPattern = pattern->findTrackByUuid (track->getUuid()).get() == track.get();

    if (isDragInProgress())
    {
        // Committed with false where mouseUp passes the Alt key, so an abandoned drag ends as a
        // release without Alt.
        const bool changed = track->commitNoteDrag (false);

        if (trackInPattern && pendingAction != nullptr)
            finishPendingAction (changed);
    }
    else if (trackInPattern && pendingAction != nullptr)
    {
        finishPendingAction (false);
    }

    // Drops a record left unperformed because the track is no longer in the pattern.
    pendingAction.reset();
    rubberBandActive = false;
    gestureActive = false;
    stopSounding();
}

juce::MouseCursor PianoRoll::toolCursor() const
{
    return ToolCursors::forTool (document.editTool, *this);
}

void PianoRoll::updateMouseCursor (const juce::MouseEvent&, const NoteHit& hit)
{
    const int tool = document.editTool;

    // Only the select and edit tools resize notes from their end, so only they show the resize
    // cursor there.
    if (hit.isHit() && hit.onEnd && (tool == selectTool || tool == editTool))
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else
        setMouseCursor (toolCursor());
}

//==============================================================================
PianoRoll::NoteHit PianoRoll::hitTestNote (int x, int y) const
{
    const int rows = getNumRows();
    const int numSteps = track->getNumSteps();
    const float p = getStepWidth();

    if (rows < 1 || numSteps < 1)
        return {};

    const int row = getRowAt ((float) y);

    if (! juce::isPositiveAndBelow (row, rows))
        return {};

    const int note = rowToNoteNumber (row);
    // The mouse x in steps. Example: beat 2.3 with subdiv 4 gives 9.2.
    const double f = (double) document.convertPosition ((float) x, true) * juce::jmax (1, track->getSubdiv());

    // Also false for NaN, so a bad position hits nothing.
    if (! (f >= 0.0 && f < numSteps))
        return {};

    const int subdiv = juce::jmax (1, track->getSubdiv());
    // A 5 px end zone in steps: with 20 px per step it is 0.25 step each side of the end.
    const double endZone = 5.0 / p;

    // Steps are scanned from 0 and the first match wins; with timingOffset a note can be found
    // from outside its own step.
    for (int i = 0; i < numSteps; ++i)
    {
        if (! track->getStepNotes (i).contains (note))
            continue;

        const auto& cell = track->getNoteEvent (i, note);
        const double start = i + cell.timingOffset;

        if (track->stepView)
        {
            if (start <= f && f <= start + 1.0)
                return { note, i, false };

            continue;
        }

        const double entered = cell.durationTick / 960.0 * subdiv;
        const double modulated = cell.modulatedDuration / 960.0 * subdiv;

        // Checked before the body so a press near the end resizes. Example: step 3, 240 ticks,
        // subdiv 4, endZone 0.25: the end is 4.0, so f = 3.9 or 4.2 is on the end.
        if (std::abs (start + entered - f) <= endZone)
            return { note, i, true };

        // The body reaches to the longer of the entered and the modulated duration.
        if (start <= f && f <= start + juce::jmax (entered, modulated))
            return { note, i, false };
    }

    return {};
}

//==============================================================================
void PianoRoll::mouseMove (const juce::MouseEvent& e)
{
    const int row = getRowAt (e.position.y);

    // Off the rows the hovered cell is left as it was.
    if (getNumRows() < 1 || ! juce::isPositiveAndBelow (row, getNumRows()))
        return;

    const int previousRow = hoveredRow;
    hoveredRow = row;
    hoveredStep = (int) std::floor (document.convertPosition (e.position.x, true) * juce::jmax (1, track->getSubdiv()));

    updateMouseCursor (e, hitTestNote (e.x, e.y));

    // Only the keyboard strip's width at the left is repainted, and only when the row changed.
    if (previousRow != hoveredRow)
        repaint (0, 0, keyboardWidth, getHeight());
}

void PianoRoll::mouseExit (const juce::MouseEvent&)
{
    hoveredRow = -1;
}

void PianoRoll::mouseDown (const juce::MouseEvent& e)
{
    setAutoScrollOff();

    // A press ends whatever an earlier press left open (a release that never came).
    if (gestureActive)
        abandonGesture();

    const int rows = getNumRows();
    const int row = getRowAt (e.position.y);

    if (rows < 1 || ! juce::isPositiveAndBelow (row, rows))
        return;

    const int note = rowToNoteNumber (row);
    const int numSteps = track->getNumSteps();
    const double stepPosition = (double) document.convertPosition (e.position.x, true) * juce::jmax (1, track->getSubdiv());
    const int step = (int) std::floor (stepPosition);
    hoveredRow = row;
    hoveredStep = step;

    pattern->selectTrack (track.get(), false, false);

    const auto hit = hitTestNote (e.x, e.y);
    const auto mods = e.mods;

    // Presses on the keyboard strip play or select rows and never edit notes.
    if (e.x <= keyboardWidth)
    {
        if (mods.isPopupMenu())
        {
            showKeyMenu (note);
            return;
        }

        track->auditionNotes ({ note });

        if (mods.isCtrlDown())
        {
            // Without Shift the row's notes replace the selection; with Shift they are added.
            if (! mods.isShiftDown())
                track->clearNoteSelection();

            track->selectNotesEvery (1, 0, note);
            repaint();
        }

        // Set so that dragging plays the row under the mouse and the release stops it.
        keyPreviewActive = true;
        gestureActive = true;
        return;
    }

    if (step < 0 || numSteps < 1)
        return;

    if (mods.isPopupMenu())
    {
        if (step >= numSteps)
            return;

        // A right-click on an unselected note makes it the only selection; on a selected one the
        // selection stays, so the menu acts on all of it.
        if (hit.isHit() && ! track->isNoteSelected (hit.step, hit.noteNo))
        {
            track->clearNoteSelection();
            track->selectNote (hit.step, hit.noteNo);
            repaint();
        }

        showNoteMenu();
        return;
    }

    if (step >= numSteps)
        return;

    // Start and end coincide; the rubber band and followDrag both measure from this start.
    const auto startBand = [this, &e]
    {
        lastMousePosition = e.getPosition();
        rubberBandStart = rubberBandEnd = localToContent (e.position);
    };

    switch (document.editTool)
    {
        case selectTool:
        {
            // Ctrl toggles the note at the cell as its own undo step, recorded only when the track
            // changed; no pending record is opened, so the release only clears the gesture.
            if (mods.isCtrlDown())
            {
                auto record = startRecord();

                if (track->getNoteEvent (step, note).present)
                {
                    track->removeNote (step, note, true);
                }
                else
                {
                    track->setNote (step, note, makeDrawnNote (false), true);
                    track->auditionNotes ({ note });
                }

                finishRecord (std::move (record), false);
                gestureActive = true;
                repaint();
                return;
            }

            if (mods.isAltDown())
            {
                if (hit.isHit())
                {
                    auto record = startRecord();
                    const auto& cell = track->getNoteEvent (hit.step, hit.noteNo);
                    // Cycles 1, 2, ... maxSubNotes, then back to 1: a count of maxSubNotes becomes
                    // 1.
                    track->setSubstepCount (hit.step, hit.noteNo, cell.substepDiv % NoteData::maxSubNotes + 1);
                    finishRecord (std::move (record), false);
                    repaint();
                }

                return;
            }

            startBand();
            gestureActive = true;

            // Empty space starts a rubber band; without Shift the earlier selection is cleared
            // first.
            if (! hit.isHit())
            {
                if (! mods.isShiftDown())
                    track->clearNoteSelection();

                rubberBandActive = true;
            }
            else
            {
                // Pressing a note that is already selected keeps the whole selection, so all of it
                // is dragged.
                if (! track->isNoteSelected (hit.step, hit.noteNo))
                {
                    if (! mods.isShiftDown())
                        track->clearNoteSelection();

                    track->selectNote (hit.step, hit.noteNo);
                }

                track->auditionNotes ({ hit.noteNo });
                // Opened before beginNoteDrag so the before-state holds the notes where they were.
                openPendingAction();
                // A press on the note's end resizes, elsewhere it moves; true resizes, as the edit
                // tool's new note does.
                track->beginNoteDrag (hit.onEnd, hit.noteNo);
            }

            repaint();
            return;
        }

        case editTool:
        {
            track->clearNoteSelection();
            // Opened before any change, so the drawn, removed or resized note is in one undo step.
            openPendingAction();
            gestureActive = true;

            if (! hit.isHit())
            {
                // Notes outside the locked scale are neither drawn nor removed with this tool.
                if (isScaleAllowed (note))
                {
                    track->setNote (step, note, makeDrawnNote (true), true);
                    track->auditionNotes ({ note });

                    // In piano-roll view the new note follows the drag to the right at once.
                    if (! track->stepView)
                    {
                        startBand();
                        track->beginNoteDrag (true, note);
                    }
                }
            }
            else if (! hit.onEnd)
            {
                if (isScaleAllowed (note))
                    track->removeNote (hit.step, hit.noteNo, true);
            }
            else
            {
                track->selectNote (hit.step, hit.noteNo);
                startBand();
                track->beginNoteDrag (true, hit.noteNo);
            }

            repaint();
            return;
        }

        case eraseTool:
        {
            // Erases under the press and keeps erasing on each new cell while dragging.
            openPendingAction();
            gestureActive = true;
            eraseHitNote (hit);
            return;
        }

        default:
            return;
    }
}

void PianoRoll::mouseDrag (const juce::MouseEvent& e)
{
    const int rows = getNumRows();
    const int numSteps = track->getNumSteps();

    if (e.mods.isPopupMenu() || ! gestureActive || rows < 1 || numSteps < 1)
        return;

    // Clamped into the grid, so a drag past an edge keeps acting on the edge row or step.
    const int row = juce::jlimit (0, rows - 1, getRowAt (e.position.y));
    const int note = rowToNoteNumber (row);
    const double stepPosition = (double) document.convertPosition (e.position.x, true) * juce::jmax (1, track->getSubdiv());
    const int step = (int) juce::jlimit (0.0, (double) (numSteps - 1), std::floor (stepPosition));

    // Compared with the last cell visited, so the step-view pen and the eraser act once per cell
    // entered.
    const bool moved = row != hoveredRow || step != hoveredStep;
    hoveredRow = row;
    hoveredStep = step;
    lastMousePosition = e.getPosition();
    rubberBandEnd = localToContent (e.position);

    // A press on the keyboard strip only plays the row under the mouse, whatever the tool.
    if (keyPreviewActive)
    {
        track->auditionNotes ({ note });
        return;
    }

    const auto followDrag = [this, &e]
    {
        // Offsets in steps and rows from the press; y grows downward, hence the minus for pitch.
        // Folded rows never change pitch.
        const float ds = (rubberBandEnd.x - rubberBandStart.x) / getStepWidth();
        const float dn = track->foldMidiNote ? 0.0f : -(rubberBandEnd.y - rubberBandStart.y) / getRowHeight();

        if (track->dragSelectedNotes (ds, dn, e.mods.isShiftDown()))
            repaint();
    };

    switch (document.editTool)
    {
        case selectTool:
            if (track->isMovingNotes())
            {
                // The copy cursor is made on the first Alt-drag and kept; Alt at release decides
                // whether the moved notes are copied.
                if (e.mods.isAltDown() && copyCursor == nullptr)
                    copyCursor = std::make_unique<juce::MouseCursor> (ToolCursors::makeCopyCursor());

                setMouseCursor (e.mods.isAltDown() ? *copyCursor : toolCursor());
            }

            if (isDragInProgress())
                followDrag();
            else if (rubberBandActive)
                repaint();

            return;

        case editTool:
            if (track->stepView)
            {
                // The step-view pen fills each empty cell it enters with an unselected note,
                // inside the press's undo step.
                if (moved && pendingAction != nullptr && ! track->getNoteEvent (step, note).present && isScaleAllowed (note))
                {
                    track->setNote (step, note, makeDrawnNote (false), true);
                    track->auditionNotes ({ note });
                    repaint();
                }
            }
            else if (track->isResizingNotes())
            {
                followDrag();
            }

            return;

        case eraseTool:
        {
            if (! moved || pendingAction == nullptr)
                return;

            eraseHitNote (hitTestNote (e.x, e.y));
            return;
        }

        default:
            return;
    }
}

void PianoRoll::mouseUp (const juce::MouseEvent& e)
{
    setMouseCursor (toolCursor());
    stopSounding();

    if (isDragInProgress())
    {
        // The drag is committed before the record takes its after-state, and the listeners hear of
        // it last.
        const bool changed = track->commitNoteDrag (e.mods.isAltDown());
        finishPendingAction (changed);
        notifyNotesChanged();
    }
    else if (rubberBandActive)
    {
        rubberBandEnd = localToContent (e.position);
        selectInRubberBand();
        rubberBandActive = false;
        notifyNotesChanged();
    }
    else if (pendingAction != nullptr)
    {
        // E.g. an edit-tool click that drew or removed a note: recorded only if the track changed.
        finishPendingAction (false);
    }

    pendingAction.reset();
    gestureActive = false;
    repaint();

    // Gets the keyboard back for the roll's key commands after a click.
    if (isShowing())
        grabKeyboardFocus();
}

void PianoRoll::selectInRubberBand()
{
    const int rows = getNumRows();
    const float p = getStepWidth();
    const float h = getRowHeight();

    if (rows < 1 || p <= 0.0f)
        return;

    const double x0 = rubberBandStart.x / p, x1 = rubberBandEnd.x / p;
    // Rows as u, counted upward from the bottom row, the same way the notes' rows are compared
    // below.
    const double u0 = (rows - 1) - rubberBandStart.y / h, u1 = (rows - 1) - rubberBandEnd.y / h;
    const double xLo = juce::jmin (x0, x1), xHi = juce::jmax (x0, x1);
    const double uLo = juce::jmin (u0, u1), uHi = juce::jmax (u0, u1);
    const int subdiv = juce::jmax (1, track->getSubdiv());

    for (int i = 0; i < track->getNumSteps(); ++i)
    {
        for (int note : track->getStepNotes (i))
        {
            const int r = noteNumberToRow (note);
            const auto& cell = track->getNoteEvent (i, note);
            const double start = i + cell.timingOffset;
            const double length = track->stepView ? 1.0 : cell.durationTick / 960.0 * subdiv;

            // Inclusive overlap on both axes, so a band touching a note's edge selects it.
            // Example: band 2.5 to 3.2 steps, note at 3 with length 0.5: selected. Selection only
            // grows here; a clear happened at the press.
            if (r - 1 <= uHi && uLo <= r && start <= xHi && start + length >= xLo)
                track->selectNote (i, note);
        }
    }
}

//==============================================================================
void PianoRoll::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    handleWheel (e, wheel, true);
}

void PianoRoll::handleWheel (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel, bool vertical)
{
    const auto e = event.getEventRelativeTo (this);
    // Non-finite wheel deltas count as no movement.
    const float dx = std::isfinite (wheel.deltaX) ? wheel.deltaX : 0.0f;
    const float dy = std::isfinite (wheel.deltaY) ? wheel.deltaY : 0.0f;
    const float scroll = document.horizontalScroll;

    if (! e.mods.isCtrlDown())
    {
        // 100 px per wheel unit; Shift turns the vertical wheel into horizontal scrolling.
        const float start = juce::jlimit (0.0f, getMaxHorizontalScroll(),
                                          scroll - 100.0f * (e.mods.isShiftDown() ? dy : dx));

        if (! e.mods.isShiftDown() && vertical)
            verticalScroll = juce::jlimit (0.0f, getMaxVerticalScroll(), verticalScroll - 100.0f * dy);

        // Nothing to scroll: repaint only, and auto-scroll is left as it was.
        if (scrollBar == nullptr || scrollBar->getCurrentRangeStart() == (double) start)
        {
            repaint();
            return;
        }

        scrollBar->setCurrentRangeStart (start, juce::sendNotificationSync);
        repaint();
        setAutoScrollOff();
        return;
    }

    // Momentum events scroll but never zoom.
    if (wheel.isInertial)
        return;

    // Capping the delta caps each event's zoom factor between 0.8 and 1.2.
    const float ax = signedMin (dx, 0.04f);
    const float ay = signedMin (dy, 0.04f);
    // Taken before the zoom so the row under the mouse can be kept there afterwards.
    const float rowPosition = (e.position.y + verticalScroll) / getRowHeight();
    const float oldZoom = document.zoom;

    if (! e.mods.isShiftDown())
    {
        document.zoom = juce::jlimit (2.0f, 200.0f, oldZoom * (1.0f + 5.0f * ax));

        if (vertical)
            track->verticalZoom = juce::jlimit (0.25, 2.0, track->verticalZoom * (1.0 + 5.0 * ay));
    }
    else
    {
        document.zoom = juce::jlimit (2.0f, 200.0f, oldZoom * (1.0f + 5.0f * ay));
    }

    // A listener may delete this roll while notifyListeners runs; nothing after it may touch
    // members then.
    const juce::Component::SafePointer<PianoRoll> alive (this);
    document.notifyListeners (DocInfoFlag::zoom, false);

    if (alive == nullptr)
        return;

    // The beat under the mouse stays under it.
    const float beat = (scroll + e.position.x + 0.5f - 20.0f) / (4.0f * oldZoom);
    const float start = 4.0f * document.zoom * beat - 0.5f + 20.0f - e.position.x;

    if (scrollBar != nullptr)
        scrollBar->setCurrentRangeStart (juce::jlimit (0.0f, getMaxHorizontalScroll(), start), juce::sendNotificationSync);

    // Puts the remembered row position back under the mouse at the new row height.
    if (vertical)
        verticalScroll = juce::jlimit (0.0f, getMaxVerticalScroll(), rowPosition * getRowHeight() - e.position.y);

    repaint();
}

void PianoRoll::focusLost (FocusChangeType)
{
    // A note started by a press stops when focus leaves, even if the release never arrives here.
    stopSounding();
}

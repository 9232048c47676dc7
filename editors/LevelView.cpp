/*
 * Draws and edits one track's per-note values as vertical bars: velocity, probability or
 * per-sub-note velocity offset, chosen by the mode fixed at construction. Steps are placed by
 * StepGeometry after a label column at the left, and stepPositionAt maps a pointer back to a
 * fractional step the same way. A press with the edit or erase tool sets values wherever the
 * pointer goes; any other tool grabs notes and shifts their values by the vertical drag. Each
 * gesture and each menu clear is captured before and after on the track and performed as one
 * undoable action only when something changed.
 */
#include "editors/LevelView.h"

#include "core/model/Pattern.h"
#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"
#include "editors/PianoRoll.h"
#include "editors/pianoroll/CursorTrail.h"
#include "editors/pianoroll/RollColours.h"
#include "editors/pianoroll/RollDrawing.h"
#include "editors/pianoroll/StepGeometry.h"
#include "editors/pianoroll/ToolCursors.h"

#include <algorithm>
#include <array>
#include <cmath>

// The mode is clamped to 0..2. The view is listed in document.lanesToRepaint and listens to the
// track until the destructor undoes both.
LevelView::LevelView (TrevantDocument& doc, std::shared_ptr<Pattern> p, std::shared_ptr<Track> t,
                      PianoRoll& roll, int laneMode)
    : document (doc), pattern (std::move (p)), track (std::move (t)), pianoRoll (roll),
      mode (juce::jlimit (0, 2, laneMode))
{
    document.lanesToRepaint.add (this);
    setOpaque (true);
    startTimer (timerIntervalMs);
    track->addInfoListener (this);
}

LevelView::~LevelView()
{
    track->removeInfoListener (this);
    document.lanesToRepaint.removeAllInstancesOf (this);
    stopTimer();

    // Going away in the middle of a gesture: what it changed is one undo step, as on release.
    if (pendingAction != nullptr && pattern->findTrackByUuid (track->getUuid()).get() == track.get())
    {
        // The record is completed only while the pattern still holds this very track under its
        // uuid; otherwise the pending action is dropped with the view.
        pendingAction->captureAfter (*track);

        if (pendingAction->isChanged())
            document.getActionManager().perform (std::move (pendingAction));
    }
}

void LevelView::setTrack (std::shared_ptr<Track> newTrack)
{
    // A null track is ignored; otherwise the listener moves from the old track to the new one.
    if (newTrack == nullptr)
        return;

    track->removeInfoListener (this);
    track = std::move (newTrack);
    track->addInfoListener (this);
    repaint();
}

//==============================================================================
float LevelView::valueToY (float value, bool toY) const
{
    // Values map linearly with a 5 px margin at top and bottom. In velocity-offset mode -1..1 is
    // centred: at height 110, 1 lands at y 5, 0 at 55, -1 at 105. Otherwise 0..1 rises from the
    // bottom: 0 at 105, 1 at 5. With toY false the same line is inverted, turning a y back into a
    // value.
    const auto h = (float) getHeight();

    if (mode == velocityOffset)
        return toY ? h / 2.0f - (h - 10.0f) / 2.0f * value
                   : (h / 2.0f - value) / (h - 10.0f) * 2.0f;

    return toY ? (h - 5.0f) - (h - 10.0f) * value
               : (h - 5.0f - value) / (h - 10.0f);
}

float LevelView::valueRange() const
{
    // Pixels per unit of value, the slope valueToY uses, so a drag of that many pixels changes a
    // value by 1.
    const auto h = (float) getHeight();
    return mode == velocityOffset ? (h - 10.0f) / 2.0f : h - 10.0f;
}

double LevelView::stepPositionAt (float x) const
{
    // The geometry starts after the label column (narrowed to the view's width), as paint draws
    // it; the integer part of the result is the step and the fraction picks a sub-step.
    const StepGeometry geometry (document, track->getSubdiv(), track->getNumSteps(), (float) juce::jmin (getWidth(), labelWidth));
    return geometry.xToStep (x);
}

float LevelView::valueOf (const NoteEvent& cell, int subStep) const
{
    switch (mode)
    {
        // The sub-step is clamped into the offsets array.
        case velocityOffset: return cell.deltaVelRelAdditive[juce::jlimit (0, NoteData::maxSubNotes - 1, subStep)];
        case noteProbability: return cell.probability;
        default: return cell.velocity;
    }
}

//==============================================================================
void LevelView::trackInfoUpdated (int flags)
{
    // Only changes to notes, modifiers or layout repaint the lane.
    if ((flags & (TrackInfoFlag::notes | TrackInfoFlag::modifiers | TrackInfoFlag::layout)) != 0)
        repaint();
}

void LevelView::timerCallback()
{
    CursorTrail::repaintCrossedArea (document, *this);
}

void LevelView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    pianoRoll.handleWheel (e, wheel, false);
}

void LevelView::mouseMove (const juce::MouseEvent&)
{
    setMouseCursor (ToolCursors::forTool (document.editTool, *this));
}

//==============================================================================
void LevelView::startPendingAction()
{
    pendingAction = std::make_unique<NonRecoverableTrackContnetChangeAction> (&document, pattern->getUuid());
    pendingAction->captureBefore (*track);
}

void LevelView::mouseDown (const juce::MouseEvent& e)
{
    // Editing here stops auto-scroll, and the document's listeners hear of it.
    document.autoScroll = false;
    document.notifyListeners (DocInfoFlag::autoScroll, false);

    // Grabs and a pending action left from an earlier gesture are dropped.
    grabs.clear();
    pendingAction.reset();

    const double position = stepPositionAt (e.position.x);
    const int step = (int) std::floor (position);

    // Left of the first step (under the labels) or past the last: nothing to edit.
    if (! (position >= 0.0) || step >= track->getNumSteps())
        return;

    if (e.mods.isPopupMenu())
    {
        if (mode != noteVelocity)
            createMenu (position).showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (
                juce::Rectangle<int> (1, 1) + e.getScreenPosition()));

        return;
    }

    pressY = e.position.y;

    // The edit and erase tools act at the pointer right away and again on every drag.
    if (document.editTool == PianoRoll::editTool || document.editTool == PianoRoll::eraseTool)
    {
        startPendingAction();
        editAt (e);
        return;
    }

    const auto& notes = track->getStepNotes (step);

    if (notes.isEmpty())
        return;

    startPendingAction();

    // If any note at the clicked step is selected, the gesture moves every selected note of the
    // track, each sub-note too in velocity-offset mode; otherwise only the step's lowest note at
    // the sub-step under the pointer.
    bool anySelected = false;
    for (int note : notes)
        anySelected = anySelected || track->getNoteEvent (step, note).selected;

    if (anySelected)
    {
        track->forEachSelectedNote ([this] (int s, int note, NoteEvent& cell)
        {
            // Each grab keeps its value at press time; drags set values from there.
            const int count = mode == velocityOffset ? juce::jlimit (1, NoteData::maxSubNotes, cell.substepDiv) : 1;

            for (int k = 0; k < count; ++k)
                grabs.push_back ({ s, k, note, valueOf (cell, k) });
        });
        return;
    }

    const int lowest = notes.getLowest();
    const auto& cell = track->getNoteEvent (step, lowest);
    // Sub-step from the fraction of the step, substepDiv first limited to 1..maxSubNotes: with
    // substepDiv 3 at position 5.7, 3 × 0.7 = 2.1 gives sub-step 2.
    const int subStep = juce::jlimit (0, NoteData::maxSubNotes - 1,
                                      (int) (juce::jlimit (1, NoteData::maxSubNotes, cell.substepDiv) * (position - step)));
    grabs.push_back ({ step, subStep, lowest, valueOf (cell, subStep) });
}

void LevelView::applyValue (int step, int noteNo, int subStep, float value)
{
    // Offsets clamp to -1..1 and are written directly. Velocity and probability clamp to 0..1 and
    // go through setNoteWithoutUpdate, so callers follow with updateSchedule, as editAt and
    // mouseDrag do.
    if (mode == velocityOffset)
    {
        track->setSubNoteVelocityOffset (step, noteNo, subStep, juce::jlimit (-1.0f, 1.0f, value));
        return;
    }

    auto data = track->getNoteEvent (step, noteNo).getData();
    (mode == noteVelocity ? data.velocity : data.probability) = juce::jlimit (0.0f, 1.0f, value);
    track->setNoteWithoutUpdate (step, noteNo, data);
}

void LevelView::editAt (const juce::MouseEvent& e)
{
    const double position = stepPositionAt (e.position.x);
    const int step = (int) std::floor (position);

    if (! (position >= 0.0) || step >= track->getNumSteps())
        return;

    const auto notes = track->getStepNotes (step);

    if (notes.isEmpty())
        return;

    // A selection at this step limits editing to its selected notes; without one, every note at
    // the step is set.
    bool anySelected = false;
    for (int note : notes)
        anySelected = anySelected || track->getNoteEvent (step, note).selected;

    // Erasing sets offsets to 0 but removes the note itself in the velocity and probability modes.
    const bool erase = document.editTool == PianoRoll::eraseTool;
    const float value = yToValue (e.position.y);
    bool rebuild = false;

    for (int note : notes)
    {
        const auto& cell = track->getNoteEvent (step, note);

        if (anySelected && ! cell.selected)
            continue;

        const int subStep = juce::jlimit (0, NoteData::maxSubNotes - 1,
                                          (int) (juce::jlimit (1, NoteData::maxSubNotes, cell.substepDiv) * (position - step)));

        if (mode == velocityOffset)
        {
            applyValue (step, note, subStep, erase ? 0.0f : value);
        }
        else if (erase)
        {
            track->removeNote (step, note, true);
        }
        else
        {
            applyValue (step, note, 0, value);
            rebuild = true;
        }
    }

    // The schedule is rebuilt once after the loop, and only when a velocity or probability
    // changed.
    if (rebuild)
        track->updateSchedule (true);

    track->notifyInfoListeners (TrackInfoFlag::notes);
}

void LevelView::mouseDrag (const juce::MouseEvent& e)
{
    // Drags only continue a gesture for which mouseDown made a pending action.
    if (e.mods.isPopupMenu() || pendingAction == nullptr)
        return;

    if (document.editTool == PianoRoll::editTool || document.editTool == PianoRoll::eraseTool)
    {
        editAt (e);
        return;
    }

    const float range = valueRange();

    if (grabs.empty() || range <= 0.0f)
        return;

    // Whole pixels from the press point. Each grab is set from its pressed value minus dy / range,
    // so moving down lowers the value and returning to the start restores it. Example: range 100
    // and 25 px down turn 0.8 into 0.55.
    const auto dy = (float) juce::roundToInt (e.position.y - pressY);

    for (const auto& grab : grabs)
        if (track->getNoteEvent (grab.step, grab.noteNo).present)
            applyValue (grab.step, grab.noteNo, grab.subStep, grab.value - dy / range);

    // Velocity-offset changes go through setSubNoteVelocityOffset and need no rebuild here.
    if (mode != velocityOffset)
        track->updateSchedule (true);

    track->notifyInfoListeners (TrackInfoFlag::notes);
}

void LevelView::mouseUp (const juce::MouseEvent&)
{
    grabs.clear();

    if (pendingAction == nullptr)
        return;

    // The gesture becomes one undoable action only if the track changed; the reset below drops an
    // unchanged record.
    pendingAction->captureAfter (*track);

    if (pendingAction->isChanged())
        document.getActionManager().perform (std::move (pendingAction));

    pendingAction.reset();
}

//==============================================================================
juce::PopupMenu LevelView::createMenu (double stepPosition)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    // The menu is shown asynchronously, so its items check through a SafePointer that the view
    // still exists.
    const juce::Component::SafePointer<LevelView> safe (this);

    menu.addItem ("Clear", [safe, stepPosition] { if (safe != nullptr) safe->clearStep (stepPosition); });
    menu.addItem ("Clear All", [safe] { if (safe != nullptr) safe->clearAll(); });
    return menu;
}

void LevelView::clearStep (double stepPosition)
{
    const int step = (int) std::floor (stepPosition);

    // Nothing happens in velocity mode, off the steps or at an empty step.
    if (mode == noteVelocity || ! (stepPosition >= 0.0) || step >= track->getNumSteps() || track->getStepNotes (step).isEmpty())
        return;

    auto record = std::make_unique<NonRecoverableTrackContnetChangeAction> (&document, pattern->getUuid());
    record->captureBefore (*track);

    const auto notes = track->getStepNotes (step);

    for (int note : notes)
    {
        const auto& cell = track->getNoteEvent (step, note);

        // In velocity-offset mode only the sub-step under the click is reset to 0; in probability
        // mode every note at the step goes back to 1.
        if (mode == velocityOffset)
            track->setSubNoteVelocityOffset (step, note,
                                             juce::jlimit (0, NoteData::maxSubNotes - 1,
                                                           (int) (juce::jlimit (1, NoteData::maxSubNotes, cell.substepDiv) * (stepPosition - step))),
                                             0.0f);
        else
            track->setNoteProbability (step, note, 1.0f);
    }

    record->captureAfter (*track);

    if (record->isChanged())
        document.getActionManager().perform (std::move (record));

    repaint();
    track->notifyInfoListeners (TrackInfoFlag::notes);
}

void LevelView::clearAll()
{
    if (mode == noteVelocity)
        return;

    auto record = std::make_unique<NonRecoverableTrackContnetChangeAction> (&document, pattern->getUuid());
    record->captureBefore (*track);

    for (int step = 0; step < track->getNumSteps(); ++step)
    {
        const auto notes = track->getStepNotes (step);

        for (int note : notes)
        {
            // Probability returns to 1; in velocity-offset mode every sub-note offset of each note
            // returns to 0.
            if (mode == noteProbability)
            {
                track->setNoteProbability (step, note, 1.0f);
                continue;
            }

            const int count = juce::jlimit (1, NoteData::maxSubNotes, track->getNoteEvent (step, note).substepDiv);
            for (int k = 0; k < count; ++k)
                track->setSubNoteVelocityOffset (step, note, k, 0.0f);
        }
    }

    record->captureAfter (*track);

    if (record->isChanged())
        document.getActionManager().perform (std::move (record));

    repaint();
    track->notifyInfoListeners (TrackInfoFlag::notes);
}

//==============================================================================
void LevelView::paint (juce::Graphics& g)
{
    g.fillAll (RollColours::background);

    const int width = getWidth();
    // The label column is labelWidth wide, or the whole view when narrower.
    const int labels = juce::jmin (width, labelWidth);
    const StepGeometry geometry (document, track->getSubdiv(), track->getNumSteps(), (float) labels);
    const auto clip = g.getClipBounds();
    int first = 0, last = -1;

    // Bars stay inside their steps: only the steps the clip meets are drawn.
    if (geometry.hasSteps())
    {
        const auto stepAt = [&geometry] (float x)
        {
            const double s = std::floor (geometry.xToStep (x));
            return std::isfinite (s) ? (int) juce::jlimit (0.0, (double) (geometry.getNumSteps() - 1), s) : 0;
        };

        // The clip is widened by 1 px each side and clamped into the steps, so every step it
        // touches is redrawn in full.
        first = stepAt ((float) clip.getX() - 1.0f);
        last = stepAt ((float) clip.getRight() + 1.0f);

        const int perBeat = geometry.getStepsPerBeat();
        const float p = geometry.getStepWidth();
        // The stripes span the height from value 1 to value -1.
        const float top = valueToY (1.0f);
        const float stripeHeight = valueToY (-1.0f) - top;

        g.setColour (RollColours::lightBeat);
        for (int s = first; s <= last;)
        {
            const int end = juce::jmin ((s / perBeat + 1) * perBeat, last + 1);

            if (RollColours::beatColour (s, perBeat) == RollColours::lightBeat)
            {
                const float x = geometry.stepToX (s);
                g.fillRect (x, top, geometry.stepToX (end) - x, stripeHeight);
            }

            s = end;
        }

        g.setColour (RollColours::gridLine);
        g.drawHorizontalLine ((int) valueToY (0.0f), geometry.stepToX (first), geometry.stepToX (last + 1));

        for (int s = first; s <= last + 1; ++s)
            g.drawVerticalLine (geometry.gridLineX (s), top, top + stripeHeight);

        const float zeroY = valueToY (0.0f);
        std::array<std::pair<float, int>, Track::numNotes> order;

        for (int step = first; step <= last; ++step)
        {
            const auto& notes = track->getStepNotes (step);

            if (notes.isEmpty())
                continue;

            // Unselected notes first, selected ones on top; larger values before smaller ones.
            size_t count = 0;
            for (int note : notes)
            {
                const auto& cell = track->getNoteEvent (step, note);
                const float value = mode == velocityOffset ? std::abs (cell.deltaVelRelAdditive[0]) : valueOf (cell, 0);
                // Sort key: unselected notes get 1,000,000 added, so in descending order they come
                // before selected ones and are drawn under them; within each group larger values
                // come first, so smaller bars land on top. In velocity-offset mode the first
                // sub-note's absolute offset orders them.
                order[count++] = { (cell.selected ? 0.0f : 1000000.0f) + value, note };
            }

            std::stable_sort (order.begin(), order.begin() + (std::ptrdiff_t) count,
                              [] (const auto& a, const auto& b) { return a.first > b.first; });

            for (size_t i = 0; i < count; ++i)
            {
                const int note = order[i].second;
                const auto& cell = track->getNoteEvent (step, note);
                const int bars = mode == velocityOffset ? juce::jlimit (1, NoteData::maxSubNotes, cell.substepDiv) : 1;
                // One bar per sub-step in velocity-offset mode, else one per note; each is its
                // slice's width less 2 px, never negative, shifted 1 px right.
                const float barWidth = juce::jmax (geometry.stepToX (step + 1.0 / bars) - geometry.stepToX (step) - 2.0f, 0.0f);

                for (int k = 0; k < bars; ++k)
                {
                    const float x = geometry.stepToX (step + (double) k / bars) + 1.0f;
                    const float valueY = valueToY (valueOf (cell, k));
                    // The bar runs between the zero line and the value, up or down; the cap is a 4
                    // px band centred on the value.
                    const juce::Rectangle<float> bar (x, juce::jmin (zeroY, valueY), barWidth, std::abs (valueY - zeroY));
                    const juce::Rectangle<float> cap (x, valueY - 2.0f, barWidth, 4.0f);

                    g.setColour (cell.muted ? RollColours::mutedNote : RollColours::laneBar);
                    g.fillRect (bar);
                    g.setColour (cell.muted ? RollColours::mutedLaneCap : RollColours::laneCap);
                    g.fillRect (cap);

                    if (cell.selected)
                    {
                        g.setColour (RollColours::selectionOutline);
                        RollDrawing::fillFrame (g, bar, 3.0f);
                        RollDrawing::fillFrame (g, cap, 3.0f);
                    }
                }
            }
        }
    }

    // Labels are drawn only when the clip reaches the label column, which is first cleared over
    // anything drawn there.
    if (clip.getX() >= labels)
        return;

    g.setColour (RollColours::background);
    g.fillRect (0, 0, labels, getHeight());

    g.setColour (juce::Colours::white);
    g.setFont (g.getCurrentFont().withHeight (g.getCurrentFont().getHeight() * 0.8f));

    // Squeezed a little before it is cut short: "+127" fits the 20 px column at the usual font.
    const auto label = [&g, this] (const juce::String& text, float value)
    {
        // Each label is a 10 px line centred on its value's y; drawFittedText may squeeze it to
        // 70% width before cutting it.
        g.drawFittedText (text, juce::Rectangle<int> (0, (int) valueToY (value) - 5, labelWidth, 10),
                          juce::Justification::centred, 1, 0.7f);
    };

    switch (mode)
    {
        case velocityOffset: label ("+127", 1.0f); label ("0", 0.0f); label ("-127", -1.0f); break;
        case noteProbability: label ("100%", 1.0f); label ("0%", 0.0f); break;
        default: label ("127", 1.0f); label ("0", 0.0f); break;
    }
}

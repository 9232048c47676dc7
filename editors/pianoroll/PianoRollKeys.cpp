// The piano roll's keys (shortcut context 2 and the arrow nudges) and the note commands they
// share with the menus.

#include "editors/PianoRoll.h"

#include "core/model/Track.h"
#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"
#include "editors/pianoroll/NoteClipboard.h"
#include "ui/ShortcueKeyManager.h"

bool PianoRoll::keyPressed (const juce::KeyPress& key)
{
    juce::Logger::writeToLog (key.getTextDescription() + ",");

    const int command = ShortcueKeyManager::getInstance().getCommandForKey (key, ShortcutContext::pianoRoll);

    // While notes are moved or resized the grid and the picture differ: a command now would
    // record a state never on screen. Taken and refused, as the arrows are.
    if (command != -1 && isDragInProgress())
        return true;

    switch (command)
    {
        case ShortcutCommand::copy:             copySelection(); return true;
        case ShortcutCommand::cut:              cutSelection(); return true;
        case ShortcutCommand::paste:            pasteClipboard(); return true;
        case ShortcutCommand::selectAll:        selectAllNotes(); return true;
        case ShortcutCommand::repeat:           repeatSelection(); return true;
        case ShortcutCommand::switchMuting:     toggleMuteOfSelection(); return true;
        case ShortcutCommand::combine:          combineSelection(); return true;
        case ShortcutCommand::deleteSelection:  deleteSelection(); return true;

        case ShortcutCommand::toggleValueLanes:
            lanesButton.setCellState (0, 0, lanesButton.getCellState (0, 0) != 0 ? 0 : 1, true);
            return true;

        case -1:
            break;

        default:
            return true;
    }

    const auto mods = key.getModifiers();
    const bool keep = mods.isAltDown();
    const int code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        // Folded rows are not a pitch scale: Up and Down mean nothing there.
        if (! track->foldMidiNote)
        {
            const int notes = mods.isShiftDown() ? 12 : 1;
            nudgeSelection (0, code == juce::KeyPress::upKey ? notes : -notes, keep);
        }

        return true;
    }

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        const int steps = mods.isShiftDown() ? juce::jmax (1, track->getSubdiv()) : 1;
        nudgeSelection (code == juce::KeyPress::rightKey ? steps : -steps, 0, keep);
        return true;
    }

    // A key the roll does not use may undo or replace the song under a press that sounds a
    // note: the note stops first, while its track still plays.
    if (gestureActive)
        stopSounding();

    return false;
}

bool PianoRoll::keyStateChanged (bool isKeyDown)
{
    // A pitch nudge sounds the note it lands on until the key goes up.
    if (! isKeyDown && nudgeSounding)
        stopSounding();

    return false;
}

//==============================================================================
void PianoRoll::nudgeSelection (int deltaSteps, int deltaNotes, bool keepOriginals)
{
    if (isDragInProgress() || NoteClipboard::collectSelection (*track).empty())
        return;

    auto record = startRecord();
    track->nudgeSelectedNotes (deltaSteps, deltaNotes, keepOriginals);
    nudgeSounding = deltaNotes != 0;
    finishRecord (std::move (record), true);

    // The roll follows the moved notes, as it follows written ones.
    const auto moved = NoteClipboard::collectSelection (*track);

    if (! moved.empty())
    {
        int lowest = moved.front().noteNo, highest = lowest, first = moved.front().step, last = first;

        for (const auto& note : moved)
        {
            lowest = juce::jmin (lowest, note.noteNo);
            highest = juce::jmax (highest, note.noteNo);
            first = juce::jmin (first, note.step);
            last = juce::jmax (last, note.step);
        }

        if (deltaNotes != 0)
            bringNotesIntoView (lowest, highest);
        if (deltaSteps != 0)
            bringStepsIntoView (first, last);
    }

    repaint();
}

void PianoRoll::copySelection()
{
    NoteClipboard::copySelection (document, *track);
}

void PianoRoll::cutSelection()
{
    copySelection();

    if (document.noteClipboard.empty())
        return;

    recordEdit ([this]
    {
        track->deleteSelectedNotes();
        document.markChanged();
        return true;
    }, RecordWhen::whenReported);

    notifyNotesChanged();
}

void PianoRoll::pasteClipboard()
{
    if (document.noteClipboard.empty())
        return;

    recordEdit ([this]
    {
        const bool pasted = NoteClipboard::pasteAtPlayCursor (document, *track);

        if (pasted)
            document.markChanged();

        return pasted;
    }, RecordWhen::whenReported);

    notifyNotesChanged();
}

void PianoRoll::selectAllNotes()
{
    for (int note = 0; note < Track::numNotes; ++note)
        track->selectNotesEvery (1, 0, note);

    notifyNotesChanged();
}

void PianoRoll::repeatSelection()
{
    recordEdit ([this] { return track->repeatSelectedNotes(); });
    notifyNotesChanged();
}

void PianoRoll::toggleMuteOfSelection()
{
    recordEdit ([this] { return track->toggleMuteOfSelectedNotes(); });
    repaint();
}

void PianoRoll::combineSelection()
{
    recordEdit ([this] { return track->combineSelectedNotes(); });
    notifyNotesChanged();
}

void PianoRoll::deleteSelection()
{
    recordEdit ([this] { return track->deleteSelectedNotes(); });
    notifyNotesChanged();
}

void PianoRoll::setDivisionMethodOfSelection (bool byNoteDuration)
{
    recordEdit ([this, byNoteDuration]
    {
        bool changed = false;

        track->forEachSelectedNote ([&changed, byNoteDuration] (int, int, NoteEvent& cell)
        {
            changed = changed || cell.ssDivMethod != byNoteDuration;
            cell.ssDivMethod = byNoteDuration;
        });

        if (changed)
        {
            // Playback follows the new division at once.
            track->updateSchedule (true);
            document.markChanged();
        }

        return changed;
    });

    notifyNotesChanged();
}

#pragma once

#include "core/model/NoteEvent.h"

#include <vector>

class TrevantDocument;
class Track;

// Copy and paste of notes through the document's clipboard, shared by the piano rolls and the
// main window's paste into the selected tracks. These only change the model; the callers record
// the undo step and tell the listeners.
namespace NoteClipboard
{
// The selected notes of the track, steps ascending and notes ascending within a step, with
// the step numbers of the track.
std::vector<CopiedNote> collectSelection (Track& track);

// Replaces the document's clipboard by the track's selected notes (emptied when none is selected).
void copySelection (TrevantDocument& document, Track& track);

// The step the first copied step lands on when pasting at a position in beats: the position in
// steps, halves rounded away from zero, wrapped into the track. -1 when the track has no steps.
int getPasteBaseStep (const Track& track, double positionInBeats);

// Writes the entries so that the earliest copied step lands on the base step; the others keep
// their distance from it, wrapping at the track's end. Pitches and data are kept, so pasted
// notes arrive selected. Rebuilds the schedule once. False, and nothing written, when there is
// nothing to paste or the track has no steps.
bool pasteAt (Track& track, const std::vector<CopiedNote>& entries, int baseStep);

// Pastes the document's clipboard into the track at the step under the play cursor of the
// current pattern (in song mode too). False when nothing was pasted.
bool pasteAtPlayCursor (TrevantDocument& document, Track& track);
}

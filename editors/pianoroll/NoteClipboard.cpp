/*
 * Moves selected notes between a track and the document's clipboard as (step, note, data) entries.
 * pasteAtPlayCursor chains the parts: the play position in the current pattern becomes a base step
 * through getPasteBaseStep, and pasteAt writes the entries relative to it.
 */
#include "editors/pianoroll/NoteClipboard.h"

#include "core/model/Track.h"
#include "core/TrevantDocument.h"

#include <cmath>

namespace NoteClipboard
{
std::vector<CopiedNote> collectSelection (Track& track)
{
    std::vector<CopiedNote> notes;

    track.forEachSelectedNote ([&notes] (int step, int note, NoteEvent& cell)
    {
        notes.push_back ({ step, note, cell.getData() });
    });

    return notes;
}

void copySelection (TrevantDocument& document, Track& track)
{
    document.noteClipboard = collectSelection (track);
}

int getPasteBaseStep (const Track& track, double positionInBeats)
{
    const int numSteps = track.getNumSteps();

    if (numSteps <= 0 || ! std::isfinite (positionInBeats))
        return -1;

    // Far positions are wrapped first, so the product always fits an integer.
    const double inSteps = std::fmod ((double) track.getSubdiv() * positionInBeats, (double) numSteps);
    // Example with subdiv 4 and 16 steps: -0.3 beats gives -1.2, rounded to -1, wrapped to 15; 3.9
    // beats gives 15.6, rounded to 16, wrapped to 0.
    const auto rounded = (int) std::lround (inSteps);
    return ((rounded % numSteps) + numSteps) % numSteps;
}

bool pasteAt (Track& track, const std::vector<CopiedNote>& entries, int baseStep)
{
    const int numSteps = track.getNumSteps();

    if (entries.empty() || numSteps <= 0 || baseStep < 0)
        return false;

    int firstStep = 100000;
    for (const auto& entry : entries)
        firstStep = juce::jmin (firstStep, entry.step);

    bool written = false;

    for (const auto& entry : entries)
    {
        // Entries whose pitch is outside the track are skipped without failing the rest of the
        // paste.
        if (! juce::isPositiveAndBelow (entry.noteNo, Track::numNotes))
            continue;

        // In 64 bits the sum cannot overflow. Example: entries at steps 5 and 7, base 14, 16
        // steps: they land on 14 and 0.
        const auto offset = (juce::int64) entry.step - firstStep + baseStep;
        const int step = (int) (((offset % numSteps) + numSteps) % numSteps);
        track.setNoteWithoutUpdate (step, entry.noteNo, entry.data);
        written = true;
    }

    // Each note was set without a schedule update, so one rebuild covers the whole paste.
    if (written)
        track.updateSchedule (true);

    return written;
}

bool pasteAtPlayCursor (TrevantDocument& document, Track& track)
{
    if (document.noteClipboard.empty())
        return false;

    bool inCurrentPattern = false;
    const double position = document.getPositionInCurrentPattern (inCurrentPattern);
    return pasteAt (track, document.noteClipboard, getPasteBaseStep (track, position));
}
}

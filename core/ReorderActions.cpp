/*
 * Undo and redo of reorders: each action keeps a uuid and two indexes, and on undo or redo it
 * looks its object up again in the document and moves it to the stored index. Track moves go
 * through placeTrackAt, which turns a final index into the position that Pattern::moveTrack takes.
 * Pattern moves go to the document's movePattern.
 */
#include "core/ReorderActions.h"

#include "core/TrevantDocument.h"

void placeTrackAt (Pattern& pattern, const juce::String& trackUuid, int finalIndex)
{
    const auto& tracks = pattern.getTracks();
    // Stays -1 when no track has the uuid, so the pattern is left as it is.
    int current = -1;

    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i]->getUuid() == trackUuid)
            current = (int) i;

    if (current < 0)
        return;

    // With four tracks, a finalIndex of 9 becomes 3 and -2 becomes 0.
    const int target = juce::jlimit (0, (int) tracks.size() - 1, finalIndex);

    // Moving from 1 to 3 passes 4 to moveTrack, so the track lands after the former index-3 track.
    // Moving from 3 to 1 passes 1.
    if (target == current)
        return;

    // moveTrack puts it before the track at an index counted before the move.
    pattern.moveTrack (tracks[(size_t) current].get(), target > current ? target + 1 : target);
}

//==============================================================================
TrackMoveAction::TrackMoveAction (TrevantDocument* doc, const juce::String& patternId, const juce::String& trackId,
                                  int before, int after)
    : document (doc), patternUuid (patternId), trackUuid (trackId), indexBefore (before), indexAfter (after)
{
}

void TrackMoveAction::moveTo (int index)
{
    // A null document or a pattern that is not found makes undo and redo do nothing.
    if (document == nullptr)
        return;

    if (auto pattern = document->findPatternByUuid (patternUuid))
        placeTrackAt (*pattern, trackUuid, index);
}

void TrackMoveAction::undo() { moveTo (indexBefore); }
void TrackMoveAction::redo() { moveTo (indexAfter); }

//==============================================================================
PatternMoveAction::PatternMoveAction (TrevantDocument* doc, const juce::String& patternId, int before, int after)
    : document (doc), patternUuid (patternId), indexBefore (before), indexAfter (after)
{
}

void PatternMoveAction::undo()
{
    if (document != nullptr)
        document->movePattern (patternUuid, indexBefore);
}

void PatternMoveAction::redo()
{
    if (document != nullptr)
        document->movePattern (patternUuid, indexAfter);
}

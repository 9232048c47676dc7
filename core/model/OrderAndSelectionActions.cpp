/*
 * Implements the undo steps that reorder tracks or patterns and the one that restores a pattern's
 * track selection. Each action stores uuids and indices rather than model pointers, and looks its
 * pattern up through the document on every undo and redo, so a null document or a pattern that is
 * gone makes it do nothing. TrackSelectionAction records a snapshot when it is built, and
 * captureAfter must be called after the edit to record the second one; undo and redo reapply one
 * snapshot or the other.
 */
#include "core/model/OrderAndSelectionActions.h"

#include "core/TrevantDocument.h"

void placeTrackAt (Pattern& pattern, const juce::String& trackUuid, int finalIndex)
{
    const auto& tracks = pattern.getTracks();
    // Stays -1 when no track carries the uuid, and then nothing moves.
    int current = -1;

    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i]->getUuid() == trackUuid)
            current = (int) i;

    if (current < 0)
        return;

    // With 5 tracks, a finalIndex of 9 becomes 4 and one of -2 becomes 0.
    const int target = juce::jlimit (0, (int) tracks.size() - 1, finalIndex);

    // Returning here also skips the change mark and notification that moveTrack sends whenever the
    // track is found.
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
    if (document == nullptr)
        return;

    // Undo and redo aim at a final index, so they give the same result wherever the track stands
    // now.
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

//==============================================================================
TrackSelectionAction::TrackSelectionAction (TrevantDocument* doc, const Pattern& pattern)
    : document (doc), patternUuid (pattern.getUuid()), before (capture (pattern)), after (before)
{
}

void TrackSelectionAction::captureAfter (const Pattern& pattern)
{
    // Until this is called, after equals before, so redo would change nothing.
    after = capture (pattern);
}

TrackSelectionAction::Selection TrackSelectionAction::capture (const Pattern& pattern)
{
    Selection selection;

    // Keyed by uuid, so apply can match tracks even if the order has changed since.
    for (auto& track : pattern.getTracks())
        selection.selected[track->getUuid()] = track->isSelected();

    selection.lastSelected = pattern.lastSelectedTrack;
    return selection;
}

void TrackSelectionAction::apply (const Selection& selection)
{
    auto pattern = document != nullptr ? document->findPatternByUuid (patternUuid) : nullptr;

    if (pattern == nullptr)
        return;

    for (auto& track : pattern->getTracks())
    {
        auto found = selection.selected.find (track->getUuid());

        // Tracks missing from the snapshot, such as copies made after it, keep their current flag.
        if (found != selection.selected.end())
            track->setSelected (found->second);
    }

    pattern->lastSelectedTrack = selection.lastSelected;

    // Every track is told, since any of their flags may have changed.
    for (auto& track : pattern->getTracks())
        track->notifyInfoListeners (TrackInfoFlag::settings);

    document->notifyListeners (DocInfoFlag::trackSelection, false);
}

void TrackSelectionAction::undo() { apply (before); }
void TrackSelectionAction::redo() { apply (after); }

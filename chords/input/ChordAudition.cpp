/*
 * Sounds notes on the selected track and keeps only a weak pointer to that track, so stop releases
 * on the same track even if the selection has changed. start stops any other sounding track first,
 * and the destructor calls stop.
 */
#include "chords/input/ChordAudition.h"

#include "core/TrevantDocument.h"

ChordAudition::ChordAudition (TrevantDocument& d) : document (d) {}

ChordAudition::~ChordAudition()
{
    stop();
}

std::shared_ptr<Track> ChordAudition::findSelectedTrack (TrevantDocument& document)
{
    const auto pattern = document.getCurrentPattern();
    const auto* track = pattern != nullptr ? pattern->getSelectedTrack() : nullptr;
    // Looked up again by uuid to get a shared_ptr from the pattern. The result is null without a
    // pattern or without a selection.
    return track != nullptr ? pattern->findTrackByUuid (track->getUuid()) : nullptr;
}

bool ChordAudition::start (const std::vector<int>& notes)
{
    const auto track = findSelectedTrack (document);

    if (track == nullptr)
        return false;

    // When the same track is still sounding, no stop is sent before the new notes.
    if (soundingTrack.lock() != track)
        stop();

    track->auditionNotes (notes);
    soundingTrack = track;
    return true;
}

void ChordAudition::stop()
{
    if (const auto track = soundingTrack.lock())
        track->stopAudition();

    soundingTrack.reset();
}

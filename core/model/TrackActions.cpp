/*
 * Undo steps for track edits, each holding pattern and track uuids and looking them up again
 * through the document every time it runs, so a null document or a missing pattern or track turns
 * the step into a no-op. The presence steps keep one serialized track element and insert or remove
 * the track with it. The range step keeps two integer pairs, while the modulator and whole-track
 * steps keep before and after elements. For the snapshot steps, captureBefore has to run first,
 * because it is the call that records the modulator or track uuid that apply looks up later.
 */
#include "core/model/TrackActions.h"

#include "core/TrevantDocument.h"
#include "core/files/XmlText.h"

namespace
{
// A null document gives null without a lookup, which is what makes every step below inert in that
// case.
std::shared_ptr<Pattern> findPattern (TrevantDocument* document, const juce::String& patternUuid)
{
    return document != nullptr ? document->findPatternByUuid (patternUuid) : nullptr;
}

// Both lookups must succeed; a missing pattern short-circuits to null before the track uuid is
// tried.
std::shared_ptr<Track> findTrack (TrevantDocument* document, const juce::String& patternUuid,
                                  const juce::String& trackUuid)
{
    auto pattern = findPattern (document, patternUuid);
    return pattern != nullptr ? pattern->findTrackByUuid (trackUuid) : nullptr;
}

// Deep copy of an element; a null element gives a null pointer instead of a copy.
std::unique_ptr<juce::XmlElement> copyOf (const juce::XmlElement* element)
{
    return element != nullptr ? std::make_unique<juce::XmlElement> (*element) : nullptr;
}
}

//==============================================================================
TrackPresenceAction::TrackPresenceAction (TrevantDocument* doc, const juce::String& patternId,
                                          const Track& track, const juce::String& following)
    : document (doc), patternUuid (patternId), trackXml (track.createXml (false, true)),
      trackUuid (track.getUuid()), followingUuid (following)
{
}

// A new track is built from the stored element and placed before the track with followingUuid.
void TrackPresenceAction::putBack()
{
    if (auto pattern = findPattern (document, patternUuid))
        pattern->insertTrackFromXml (*trackXml, followingUuid);
}

void TrackPresenceAction::takeOut()
{
    if (auto pattern = findPattern (document, patternUuid))
    {
        // Put back later with the name, mute and view it has when it leaves.
        if (auto track = pattern->findTrackByUuid (trackUuid))
            track->putSettingsOutsideUndo (*trackXml);

        // The removal comes after the settings are copied, since the track can no longer be found
        // by uuid once it is out.
        pattern->removeTrack (trackUuid);
    }
}

//==============================================================================
TrackRangeChangeAction::TrackRangeChangeAction (TrevantDocument* doc, const juce::String& patternId,
                                                const juce::String& trackId)
    : document (doc), patternUuid (patternId), trackUuid (trackId)
{
}

void TrackRangeChangeAction::captureBefore (const Track& track)
{
    // Only the two bounds are kept; nothing else about the track is recorded or restored.
    before = { track.getRangeStart(), track.getRangeEnd() };
}

void TrackRangeChangeAction::captureAfter (const Track& track)
{
    after = { track.getRangeStart(), track.getRangeEnd() };
}

void TrackRangeChangeAction::apply (std::pair<int, int> range)
{
    // The range is saved with the song: bringing one back is a change to save.
    if (auto track = findTrack (document, patternUuid, trackUuid))
    {
        track->setNoteRange (range.first, range.second);
        document->markChanged();
    }
}

// Both directions go through apply, so undo and redo differ only in the pair they pass.
void TrackRangeChangeAction::undo() { apply (before); }
void TrackRangeChangeAction::redo() { apply (after); }

//==============================================================================
ModulationStateChangeAction::ModulationStateChangeAction (TrevantDocument* doc, const juce::String& patternId,
                                                          const juce::String& trackId)
    : document (doc), patternUuid (patternId), trackUuid (trackId)
{
}

void ModulationStateChangeAction::captureBefore (const Modulator& modulator)
{
    // The uuid is taken here and nowhere else, so without captureBefore apply has no real
    // modulator to target.
    modulatorUuid = modulator.getUuid();
    before = modulator.createXml();
}

void ModulationStateChangeAction::captureAfter (const Modulator& modulator)
{
    after = modulator.createXml();
}

bool ModulationStateChangeAction::isChanged() const
{
    // With a null side, the result is true only when exactly one side is null; two nulls compare
    // equal and give false.
    if (before == nullptr || after == nullptr)
        return before != after;

    // Comparing serialized text treats two elements as equal when they would be saved identically.
    return XmlText::toText (*before) != XmlText::toText (*after);
}

void ModulationStateChangeAction::apply (const juce::XmlElement* state)
{
    // A side that was never captured is skipped, leaving the track untouched and the document
    // unmarked.
    if (state == nullptr)
        return;

    if (auto track = findTrack (document, patternUuid, trackUuid))
    {
        track->restoreModulatorState (modulatorUuid, *state);
        document->markChanged();
    }
}

void ModulationStateChangeAction::undo() { apply (before.get()); }
void ModulationStateChangeAction::redo() { apply (after.get()); }

//==============================================================================
NonRecoverableTrackContnetChangeAction::NonRecoverableTrackContnetChangeAction (TrevantDocument* doc,
                                                                                const juce::String& patternId)
    : document (doc), patternUuid (patternId)
{
}

void NonRecoverableTrackContnetChangeAction::captureBefore (const Track& track)
{
    trackUuid = track.getUuid();
    before = track.createXml (false, true);
}

void NonRecoverableTrackContnetChangeAction::captureAfter (const Track& track)
{
    after = track.createXml (false, true);
}

bool NonRecoverableTrackContnetChangeAction::isChanged() const
{
    // Same null handling as the modulator step: one missing side counts as a change, two do not.
    if (before == nullptr || after == nullptr)
        return before != after;

    // Notes written anew as they were (a sequence written again) are no change to record.
    return ! XmlText::isSameTextApartFrom (*before, *after, Track::noteIdentityAttribute);
}

// state is the stored before or after element itself, not a copy, so settings written into it stay
// in that snapshot for the next undo or redo; otherSide is the opposite snapshot, handed to
// putSettingsOutsideUndo.
void NonRecoverableTrackContnetChangeAction::apply (juce::XmlElement* state, juce::XmlElement* otherSide)
{
    if (state == nullptr)
        return;

    if (auto pattern = findPattern (document, patternUuid))
    {
        // A rename or a mute since the edit is not undone with it.
        if (auto current = pattern->findTrackByUuid (trackUuid))
            current->putSettingsOutsideUndo (*state, otherSide);

        // The track with trackUuid is replaced from the element, after its current settings were
        // merged into that element.
        pattern->replaceTrackFromXml (trackUuid, *state);
    }
}

// Undo applies before with after as the other side, and redo does the reverse.
void NonRecoverableTrackContnetChangeAction::undo() { apply (before.get(), after.get()); }
void NonRecoverableTrackContnetChangeAction::redo() { apply (after.get(), before.get()); }

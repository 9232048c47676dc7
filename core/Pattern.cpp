/*
 * Creates patterns and appends their tracks. The track list changes only in addTrack, under
 * modelLock.
 */
#include "core/Pattern.h"

#include "core/Globals.h"

Pattern::Pattern (TrevantDocument* doc, const juce::String& patternName, int beats)
    : uuid (makeUuid()), name (patternName), document (doc), numBeats (beats)
{
}

Pattern::~Pattern() = default;

std::shared_ptr<Track> Pattern::findTrackByUuid (const juce::String& trackUuid) const
{
    for (auto& track : tracks)
        if (track->getUuid() == trackUuid)
            return track;

    // No track with that uuid gives an empty pointer.
    return {};
}

std::shared_ptr<Track> Pattern::addTrack (const juce::String& trackName)
{
    // The track is built before the lock is taken and gets one more than the current count: 3 for
    // a third track.
    auto track = std::make_shared<Track> (document, this, trackName, numBeats, (int) tracks.size() + 1);
    const juce::ScopedLock lock (modelLock);
    tracks.push_back (track);
    return track;
}

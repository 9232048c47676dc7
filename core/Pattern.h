#pragma once

#include "core/Track.h"

#include <memory>
#include <vector>

class TrevantDocument;

// A named list of tracks with a length in whole beats.
class Pattern
{
public:
    Pattern (TrevantDocument* document, const juce::String& name, int numBeats = 8);
    ~Pattern();

    const juce::String& getUuid() const noexcept { return uuid; }
    const juce::String& getName() const noexcept { return name; }
    int getNumBeats() const noexcept { return numBeats; }
    TrevantDocument* getDocument() const noexcept { return document; }

    const std::vector<std::shared_ptr<Track>>& getTracks() const noexcept { return tracks; }
    std::shared_ptr<Track> findTrackByUuid (const juce::String& trackUuid) const;

    // Appends a new track; modelLock is taken.
    std::shared_ptr<Track> addTrack (const juce::String& trackName);

    // Where the engine's last block of this pattern ended, wrapped into the pattern.
    double lastRenderedPosition = -10000.0;
    juce::String lastSelectedTrack;

private:
    juce::String uuid;
    juce::String name;
    TrevantDocument* document = nullptr;
    int numBeats = 8;
    std::vector<std::shared_ptr<Track>> tracks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pattern)
};

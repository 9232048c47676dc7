#pragma once

#include "core/NoteEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TrevantDocument;
class Pattern;
class Track;

// The note grid of one track row.
class PianoRoll : public juce::Component,
                  private juce::Timer,
                  public TrackInfoUpdateListener
{
public:
    PianoRoll (TrevantDocument& document, std::shared_ptr<Pattern> pattern, std::shared_ptr<Track> track);
    ~PianoRoll() override;

    void trackInfoUpdated (int flags) override;

    Track& getTrack() const noexcept { return *track; }
    Pattern& getPattern() const noexcept { return *pattern; }

private:
    void timerCallback() override;

    TrevantDocument& document;
    std::shared_ptr<Pattern> pattern;
    std::shared_ptr<Track> track;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRoll)
};

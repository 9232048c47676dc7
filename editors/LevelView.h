#pragma once

#include "core/NoteEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TrevantDocument;
class Pattern;
class Track;
class PianoRoll;

// One value lane under a piano roll: mode 0 velocity before the modifiers, 1 velocity change
// after them, 2 probability.
class LevelView : public juce::Component,
                  private juce::Timer,
                  public TrackInfoUpdateListener
{
public:
    LevelView (TrevantDocument& document, std::shared_ptr<Pattern> pattern, std::shared_ptr<Track> track,
               PianoRoll& pianoRoll, int mode);
    ~LevelView() override;

    void trackInfoUpdated (int flags) override;

private:
    void timerCallback() override;

    TrevantDocument& document;
    std::shared_ptr<Pattern> pattern;
    std::shared_ptr<Track> track;
    PianoRoll& pianoRoll;
    int mode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelView)
};

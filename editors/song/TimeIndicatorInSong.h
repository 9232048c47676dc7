#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;
class SongStructureView;

// The song strip's play cursor: a 1 px white line that moves itself every 41 ms to the play
// position, wrapped into the song while it loops. Never hidden.
class TimeIndicatorInSong : public juce::Component,
                            private juce::Timer
{
public:
    static constexpr int intervalMs = 41;

    TimeIndicatorInSong (SongStructureView& strip, TrevantDocument& document);
    ~TimeIndicatorInSong() override;

    void paint (juce::Graphics& g) override;

    // One tick: moves to the play position. The timer calls it.
    void update();

    // The beat the cursor shows for the audible position: wrapped into the song while it loops;
    // a looping song without length keeps it at beat 0.
    static double positionInSong (double audiblePosition, double songLength, bool loop);

private:
    void timerCallback() override;

    SongStructureView& strip;
    TrevantDocument& document;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeIndicatorInSong)
};

#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

class TrevantDocument;
class Track;

// Where the chord panel writes and moves: the selected track of the current pattern and the
// step under the play head. In song mode positions are taken in the current pattern's
// instance (its selected one, else its first) and seeks add its start.
class ChordStepWriter
{
public:
    explicit ChordStepWriter (TrevantDocument& document);

    // The track the panel writes into, with what its steps mean now.
    struct Target
    {
        std::shared_ptr<Track> track;
        juce::String patternUuid;
        double instanceStart = 0.0;   // beats; 0 in pattern mode
        int numSteps = 0;
        int stepsPerBeat = 0;
    };

    // None without a selected track with steps, or in song mode when the current pattern has
    // no instance.
    std::optional<Target> findTarget() const;

    // The play position the panel works at, in beats: a seek the engine has not taken yet, else
    // what is heard now (a host that plays keeps seeks waiting, so then only what is heard).
    double getPlayPosition() const;

    bool isPlaying() const;

    // Whether the target's track is still in its pattern and the pattern in the document.
    bool isInModel (const Target& target) const;

    // The step under a position (beats, song beats in song mode): nearest, halves away from
    // zero, wrapped into the track.
    static int stepAt (const Target& target, double position);
    int getCurrentStep (const Target& target) const { return stepAt (target, getPlayPosition()); }

    // Asks the engine to move the play head to the start of a step (wrapped into the track).
    void seekToStep (const Target& target, int step);

    // Writes the notes at the step as one undo step; records nothing when the track did not
    // change. Tells the track's listeners 8.
    void writeChord (const Target& target, int step, const std::vector<int>& notes, int durationTicks);

private:
    TrevantDocument& document;
};

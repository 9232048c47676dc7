#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// The notes one step of a generated sequence writes.
struct GeneratedStep
{
    int divisionCount = 0;          // 0: nothing to write; else 1..7 sub-notes
    bool subDivisionMethod = true;
    std::vector<int> notes;         // ascending, 0..127, octave copies included
    bool octaveUnison = false;
    double durationSteps = 0.0;
};

// The step generator behind the chord panel and the arpeggiator window.
class TimingPatternGenerator
{
public:
    virtual ~TimingPatternGenerator() = default;

    // Fills out with the notes of the absolute step index, from the arpeggio's row notes.
    virtual void generate (GeneratedStep& out, int step, const std::vector<int>& rowNotes) = 0;

    std::function<int()> centreNoteSource;
    std::function<std::vector<int>()> rowNotesSource;
    std::function<void()> onPutSequence;

    int centreNote = 63;
};

class DefaultTimingGenerator : public TimingPatternGenerator
{
public:
    DefaultTimingGenerator();
    ~DefaultTimingGenerator() override;

    void generate (GeneratedStep& out, int step, const std::vector<int>& rowNotes) override;

    int insertPosition = 1;         // 1 pattern start, 2 play head
    int durationBeats = -1;         // -1: the full pattern
    bool clearBeforeInsertion = true;
    bool forwardPlayheadAfterInsertion = true;
    bool octaveUnison = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultTimingGenerator)
};

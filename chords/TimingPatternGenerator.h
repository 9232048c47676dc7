#pragma once

#include "chords/ArpegioPattern.h"
#include "chords/DurationPattern.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The notes one step of a generated sequence writes.
struct GeneratedStep
{
    int subdivision = 0;             // equal sub-notes per written note, 1..7; 0 writes nothing
    juce::uint8 divisionMethod = 1;  // stored as the note's division method: sub-notes share its length
    std::vector<int> notes;          // ascending, 0..127, octave copies included; may repeat
    bool octaveUnison = false;
    double durationSteps = 0.0;      // note length in steps; 0 when nothing is generated
};

// The step generator behind the chord panel's sequence and the arpeggiator. It never touches a
// track: its owner sets the hooks and writes what generate() answers.
class TimingPatternGenerator
{
public:
    TimingPatternGenerator() = default;
    virtual ~TimingPatternGenerator() = default;

    // The notes of one step, step being the track's step index from the pattern start, from the
    // row notes that rowNotesSource gave (row 0 lowest).
    virtual GeneratedStep generate (int step, const std::vector<int>& rowNotes) = 0;

    // The hooks called safely: an unset hook answers -1, an empty list, or does nothing.
    int fetchCentreNote() const;
    std::vector<int> fetchRowNotes() const;
    void putSequence() const;

    std::function<int()> centreNoteSource;               // note of the middle row; -1 none
    std::function<std::vector<int>()> rowNotesSource;    // the 16 row notes, ascending; empty without a track
    std::function<void()> onPutSequence;                 // the owner writes a sequence into the selected track

    int centreNote = 63;                                 // the centre asked for by the user

private:
    JUCE_DECLARE_NON_COPYABLE (TimingPatternGenerator)
};

// The generator with an arpeggio grid, a duration pattern, division weights and the options of
// the sequence writers. Nothing of it is saved: every start begins with the defaults.
class DefaultTimingGenerator : public TimingPatternGenerator
{
public:
    static constexpr int numDivisions = 8;

    DefaultTimingGenerator();
    ~DefaultTimingGenerator() override;

    GeneratedStep generate (int step, const std::vector<int>& rowNotes) override;

    // Makes the division draws repeatable: from now on they come, one after another, from a
    // generator seeded with this value instead of a freshly seeded one per call.
    void setRandomSeed (juce::int64 seed);

    // The sub-note count for a draw u in [0, 1): the first index whose running sum of weights is
    // above u times the total; -1 when none is (all weights 0).
    static int pickDivision (const std::array<double, numDivisions>& weights, double u) noexcept;

    std::array<double, numDivisions> divisionWeights { 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 };
    ArpegioPattern arpeggioPattern;                      // a copy of arpeggio preset 0 at first
    DurationPattern durationPattern;                     // a copy of duration preset 0 at first
    const std::vector<ArpegioPattern> arpeggioPresets;   // 49 grids
    const std::vector<DurationPattern> durationPresets;  // 10 length patterns

    // Options of the writers; generate() reads only octaveUnison.
    bool octaveUnison = false;                 // every note doubled an octave higher
    int insertPosition = 1;                    // 1 pattern start, 2 play head
    int durationBeats = -1;                    // -1: every step of the track once
    bool clearBeforeInsertion = true;
    bool forwardPlayheadAfterInsertion = true;

private:
    double drawUniform();

    std::unique_ptr<juce::Random> seededRandom;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultTimingGenerator)
};

#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// A named set of pitch classes, counted in semitones above the key.
class Scale
{
public:
    // Builds the set from comma-separated intervals: each comma adds the interval before it to a
    // running sum and marks that pitch class, until the sum reaches the octave. The text after the
    // last comma closes the octave and is not read.
    Scale (const juce::String& name, const juce::String& intervals);
    Scale (const Scale&) = default;
    Scale& operator= (const Scale&) = default;
    virtual ~Scale() = default;

    // Whether the note's pitch class belongs to the scale played on the key (0 = C .. 11 = B).
    bool containsPitch (int note, int key) const noexcept;

    juce::String name;
    std::array<bool, 12> pitchClasses {};   // index 0, the key itself, is always set

private:
    JUCE_LEAK_DETECTOR (Scale)
};

// The fixed table of named scales offered for a track's scale lock.
class ScaleMananger
{
public:
    virtual ~ScaleMananger() = default;

    // Built on the first call, from any thread; lives until the program exits.
    static const ScaleMananger& getInstance();

    // The first scale of the table with exactly this name (case-sensitive), or nullptr.
    // Callers keep a copy, not the pointer, when they lock a track to it.
    const Scale* findScale (const juce::String& scaleName) const noexcept;

    const std::vector<Scale> scales;   // in menu order

private:
    ScaleMananger();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleMananger)
};

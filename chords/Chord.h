#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// A chord yields its MIDI note numbers. The records are plain values, edited in place by the
// chord views on the message thread.
class Chord
{
public:
    virtual ~Chord() = default;

    virtual std::vector<int> getNotes() const = 0;
};

// A chord built from a root, the intervals of a chord type and a few voicing options. Its notes
// come out ascending and without repeats.
class BasicChord : public Chord
{
public:
    // Tension flags, in button order.
    enum Tension { flatNine = 0, sharpNine, sharpEleven, flatThirteen, numTensions };

    std::vector<int> getNotes() const override;

    // Moves notes of an ascending list by whole spans (the chord's width rounded up to octaves):
    // count > 0 raises the lowest notes first, count < 0 lowers the highest first. Stops at the
    // first note that would leave 0..127; the moves made before stay. Not re-sorted.
    static void invertNotes (int count, std::vector<int>& notes);

    // The root note the chord views give a root name: the name in octave 3 ("C" 60, "Cb" 59, "B#" 72).
    static int rootNoteOf (const juce::String& name);

    // rootName and rootNote together.
    void setRoot (const juce::String& name);

    juce::String typeName { "M" };
    juce::String rootName { "C" };
    int rootNote = 60;
    std::vector<int> intervals { 0, 4, 7 };   // semitones above the root; never empty
    int fifthAlteration = 0;                  // -1 flat fifth, +1 sharp fifth
    std::array<bool, numTensions> tensions {};
    int inversion = 0;
    int centreNote = -1;                      // 0..127 centres the chord there; -1 off
    bool closedForm = false;                  // every interval folded into one octave
};

// One guitar fingering: its notes exactly as the chord database lists them, which is not always
// ascending and may repeat a note.
class GuitarChord : public Chord
{
public:
    GuitarChord() = default;
    explicit GuitarChord (std::vector<int> fingeringNotes) : notes (std::move (fingeringNotes)) {}

    std::vector<int> getNotes() const override { return notes; }

    bool operator== (const GuitarChord& other) const { return notes == other.notes; }
    bool operator!= (const GuitarChord& other) const { return notes != other.notes; }

    std::vector<int> notes;
};

// The chord's notes ascending, each once: the rows an arpeggio is built on.
std::vector<int> sortedDistinctNotes (const Chord& chord);

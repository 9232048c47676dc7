#pragma once

#include "chords/Chord.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

// The guitar fingerings behind the guitar chord view: for each of the 21 root names, the chord
// suffixes ("M", "m7", "/E" ...) with their fingerings, taken from the embedded JSON database
// (resources/guitar.json). Enharmonic roots share fingerings at the same pitches ("B#" plays
// those of "C").
class GuitarChordDatabase
{
public:
    using Fingerings = std::vector<GuitarChord>;
    using SuffixMap = std::map<juce::String, Fingerings>;

    // The embedded database, parsed on first use (safe from any thread) and kept for the process.
    static const GuitarChordDatabase& getInstance();

    // A database read from JSON text in the embedded layout; what the text lacks (a key, the
    // whole "chords" object) is missing from it, so lookups find nothing there.
    explicit GuitarChordDatabase (const juce::String& jsonText);

    // The suffixes of a root, null for a name that is not a root.
    const SuffixMap* findRoot (const juce::String& root) const;
    // The fingerings of a root and suffix, null when the root lacks that suffix.
    const Fingerings* findFingerings (const juce::String& root, const juce::String& suffix) const;

    bool hasSuffix (const juce::String& root, const juce::String& suffix) const;
    int getNumFingerings (const juce::String& root, const juce::String& suffix) const;

    // One fingering; an empty chord when the root, suffix or position does not exist.
    GuitarChord getChord (const juce::String& root, const juce::String& suffix, int position) const;

    // Every suffix once, in the order first met: one suffix button each.
    const juce::StringArray& getSuffixes() const noexcept { return guitarChordSuffixes; }

    // What the JSON held: its chord entries and their fingerings.
    int getNumEntriesRead() const noexcept { return numEntriesRead; }
    int getNumFingeringsRead() const noexcept { return numFingeringsRead; }

    // The embedded JSON text.
    static juce::String getEmbeddedText();

private:
    std::map<juce::String, SuffixMap> roots;
    juce::StringArray guitarChordSuffixes;
    int numEntriesRead = 0;
    int numFingeringsRead = 0;

    JUCE_LEAK_DETECTOR (GuitarChordDatabase)
};

// The notes of a parsed "midi" array, in order; empty for anything that is not an array.
std::vector<int> readMidiNoteArray (const juce::var& array);

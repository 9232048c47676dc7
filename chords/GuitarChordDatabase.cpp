/*
 * Parses the embedded guitar JSON once into a map from root name to suffix map to fingerings. For
 * each key in keyAliases, the entries' suffixes are shortened for display, their positions' MIDI
 * arrays become fingerings, and the finished suffix map is copied under every root name listed for
 * that key. Lookups go by root first, then by suffix; getChord, hasSuffix and getNumFingerings
 * answer empty, false or 0 when either step fails.
 */
#include "chords/GuitarChordDatabase.h"

#include "TolvaneResources.h"

namespace
{
    // The database's keys and the root names that play their fingerings, in build order.
    struct KeyAliases
    {
        const char* key;
        std::initializer_list<const char*> roots;
    };

    // Twelve keys fill 21 roots: "Ab", for one, fills both "Ab" and "G#". No root name appears
    // twice, so no key overwrites another's.
    const KeyAliases keyAliases[] {
        { "A", { "A" } },
        { "Ab", { "Ab", "G#" } },
        { "B", { "B", "Cb" } },
        { "Bb", { "A#", "Bb" } },
        { "C", { "B#", "C" } },
        { "Csharp", { "C#", "Db" } },
        { "D", { "D" } },
        { "E", { "E", "Fb" } },
        { "Eb", { "D#", "Eb" } },
        { "F", { "E#", "F" } },
        { "Fsharp", { "F#", "Gb" } },
        { "G", { "G" } },
    };

    juce::String displaySuffix (const juce::String& stored)
    {
        // "major" must be replaced before "maj", or it would end as "Mor"; "maj7" gives "M7" and
        // "minor" gives "m".
        return stored.replace ("major", "M").replace ("maj", "M").replace ("minor", "m");
    }
}

std::vector<int> readMidiNoteArray (const juce::var& array)
{
    std::vector<int> notes;

    if (const auto* values = array.getArray())
    {
        notes.reserve ((size_t) values->size());
        for (const auto& value : *values)
            notes.push_back ((int) value);
    }

    return notes;
}

juce::String GuitarChordDatabase::getEmbeddedText()
{
    return juce::String::fromUTF8 (TolvaneResources::guitar_json, TolvaneResources::guitar_jsonSize);
}

const GuitarChordDatabase& GuitarChordDatabase::getInstance()
{
    static const GuitarChordDatabase instance { getEmbeddedText() };
    return instance;
}

GuitarChordDatabase::GuitarChordDatabase (const juce::String& jsonText)
{
    // Text that does not parse, or has no "chords" object, leaves every map and count empty.
    const auto chords = juce::JSON::parse (jsonText)["chords"];

    if (! chords.isObject())
        return;

    for (const auto& alias : keyAliases)
    {
        const auto* entries = chords[alias.key].getArray();

        if (entries == nullptr)
            continue;

        SuffixMap suffixes;

        for (const auto& entry : *entries)
        {
            if (! entry.isObject())
                continue;

            const auto suffix = displaySuffix (entry["suffix"].toString());
            // Kept in first-met order across all keys; a suffix first seen under a later key goes
            // after those of earlier keys.
            guitarChordSuffixes.addIfNotAlreadyThere (suffix);

            Fingerings fingerings;

            if (const auto* positions = entry["positions"].getArray())
                for (const auto& position : *positions)
                    fingerings.emplace_back (readMidiNoteArray (position["midi"]));

            // Counted even without positions, and before the map write, so a repeated suffix
            // counts twice.
            ++numEntriesRead;
            numFingeringsRead += (int) fingerings.size();
            // A later entry whose suffix shortens to the same text, such as "major" after "maj",
            // replaces the earlier fingerings.
            suffixes[suffix] = std::move (fingerings);
        }

        for (const auto* root : alias.roots)
            roots[root] = suffixes;
    }
}

const GuitarChordDatabase::SuffixMap* GuitarChordDatabase::findRoot (const juce::String& root) const
{
    const auto found = roots.find (root);
    return found != roots.end() ? &found->second : nullptr;
}

const GuitarChordDatabase::Fingerings* GuitarChordDatabase::findFingerings (const juce::String& root,
                                                                            const juce::String& suffix) const
{
    if (const auto* suffixes = findRoot (root))
    {
        const auto found = suffixes->find (suffix);
        if (found != suffixes->end())
            return &found->second;
    }

    return nullptr;
}

bool GuitarChordDatabase::hasSuffix (const juce::String& root, const juce::String& suffix) const
{
    return findFingerings (root, suffix) != nullptr;
}

int GuitarChordDatabase::getNumFingerings (const juce::String& root, const juce::String& suffix) const
{
    const auto* fingerings = findFingerings (root, suffix);
    return fingerings != nullptr ? (int) fingerings->size() : 0;
}

GuitarChord GuitarChordDatabase::getChord (const juce::String& root, const juce::String& suffix, int position) const
{
    const auto* fingerings = findFingerings (root, suffix);

    // A negative or past-end position gives a default chord instead of reading outside the vector.
    if (fingerings == nullptr || position < 0 || position >= (int) fingerings->size())
        return {};

    return (*fingerings)[(size_t) position];
}

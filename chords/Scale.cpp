/*
 * Builds each scale's pitch-class table by summing comma-separated semitone intervals, and keeps a
 * fixed table of 21 scales that is built once and searched by exact name. containsPitch reduces
 * the note relative to the key into 0..11 and reads that table.
 */
#include "chords/Scale.h"

namespace
{
    // Leading decimal digits; anything else, or nothing, reads 0. Capped because any value of
    // an octave or more ends the reading anyway.
    int readInterval (juce::String::CharPointerType text, int length)
    {
        int value = 0;

        for (int i = 0; i < length; ++i)
        {
            const auto c = text.getAndAdvance();

            if (c < '0' || c > '9')
                break;

            // For example, "15" reads 1, then min(15, 12) = 12; "2a" stops at the letter and reads
            // 2.
            value = juce::jmin (value * 10 + (int) (c - '0'), 12);
        }

        return value;
    }

    std::vector<Scale> buildTable()
    {
        // The last interval of each row is never read: "4,3,5" marks 0, 4 and 7, and "12" has no
        // comma, so only the key is set.
        static const char* const table[][2] = {
            { "Major/Ionian",          "2,2,1,2,2,2,1" },
            { "Natural Minor",         "2,1,2,2,1,2,2" },
            { "Harmonic Minor",        "2,1,2,2,1,3,1" },
            { "Melodic Minor",         "2,1,2,2,2,2,1" },
            { "Pentatonic",            "2,2,3,2,3" },
            { "Minor Pentatonic",      "3,2,2,3,2" },
            { "Blues",                 "3,2,1,1,3,2" },
            { "Dorian",                "2,1,2,2,2,1,2" },
            { "Phrygian",              "1,2,2,2,1,2,2" },
            { "Lydian",                "2,2,2,1,2,2,1" },
            { "Mixolydian",            "2,2,1,2,2,1,2" },
            { "Aeolian",               "2,1,2,2,1,2,2" },
            { "Locrian",               "1,2,2,1,2,2,2" },
            { "Wholetone",             "2,2,2,2,2,2" },
            { "Diminished",            "1,2,1,2,1,2,1,2" },
            { "Whole-half Diminished", "2,1,2,1,2,1,2,1" },
            { "Root",                  "12" },
            { "Perfect 5th",           "7,5" },
            { "Tritone",               "6,6" },
            { "Major Triad",           "4,3,5" },
            { "Minor Triad",           "3,4,5" },
        };

        std::vector<Scale> scales;
        scales.reserve (std::size (table));

        for (auto& entry : table)
            scales.emplace_back (entry[0], entry[1]);

        return scales;
    }
}

Scale::Scale (const juce::String& scaleName, const juce::String& intervals)
    : name (scaleName)
{
    pitchClasses[0] = true;

    auto tokenStart = intervals.getCharPointer();
    int tokenLength = 0;
    int sum = 0;

    // For "2,2,1,2,2,2,1" the sums 2, 4, 5, 7, 9 and 11 are marked, one after each comma.
    for (auto p = intervals.getCharPointer(); ! p.isEmpty();)
    {
        if (p.getAndAdvance() != ',')
        {
            ++tokenLength;
            continue;
        }

        // An empty or non-digit token reads 0, so a doubled comma marks the previous sum again.
        sum += readInterval (tokenStart, tokenLength);

        // Stopping at 12 keeps every index inside 0..11; in "7,7,3" the second sum, 14, ends the
        // reading.
        if (sum >= 12)
            break;

        pitchClasses[(size_t) sum] = true;
        // p has already passed the comma, so the next token starts just after it.
        tokenStart = p;
        tokenLength = 0;
    }
}

bool Scale::containsPitch (int note, int key) const noexcept
{
    // Taken non-negative so that no note or key can index outside the table.
    const int index = ((note - key) % 12 + 12) % 12;
    // For note 1 in key 5: (-4 % 12 + 12) % 12 = 8.
    return pitchClasses[(size_t) index];
}

ScaleMananger::ScaleMananger()
    : scales (buildTable())
{
}

const ScaleMananger& ScaleMananger::getInstance()
{
    static const ScaleMananger instance;
    return instance;
}

const Scale* ScaleMananger::findScale (const juce::String& scaleName) const noexcept
{
    for (auto& scale : scales)
        if (scale.name == scaleName)
            return &scale;

    return nullptr;
}

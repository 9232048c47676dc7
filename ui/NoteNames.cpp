/*
 * Converts between MIDI note numbers and names using number = 12 × (octave + 2) + pitch class.
 * getNoteName and parseNoteName share the same offset of 24, so any name made from 0..127 reads
 * back to the same number.
 */
#include "ui/NoteNames.h"

namespace
{
const char* const pitchNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
}

juce::String getNoteName (int noteNumber, bool* isWhiteKey)
{
    if (noteNumber < 0 || noteNumber > 127)
        return "-";

    const int pitchClass = noteNumber % 12;

    if (isWhiteKey != nullptr)
        *isWhiteKey = ! (pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10);

    return juce::String (pitchNames[pitchClass]) + juce::String (noteNumber / 12 - 2);
}

int parseNoteName (const juce::String& text)
{
    // Each letter sits at its semitone offset from C (D at 2, F at 5, B at 11). The spaces fill
    // the black keys' positions, and the check below rejects them.
    static const juce::String letters ("C D EF G A B");
    auto p = text.getCharPointer();

    const int base = letters.indexOfChar (*p);
    if (*p == ' ' || base < 0)
        return -1;
    ++p;

    int accidental = 0;
    if (*p == 'b')      { accidental = -1; ++p; }
    else if (*p == '#') { accidental = 1; ++p; }

    int octave = 0;
    if (! p.isEmpty())
    {
        const bool negative = *p == '-';
        if (negative)
            ++p;

        if (! juce::CharacterFunctions::isDigit (*p))
            return -1;

        octave = (int) (*p - '0');
        if (negative)
            octave = -octave;
        ++p;

        // Only one octave digit is read, so "C10" fails here.
        if (! p.isEmpty())
            return -1;
    }

    // Example: "C#3" gives 0 + 36 + 1 + 24 = 61, and "Cb3" gives 59.
    return base + 12 * octave + accidental + 24;
}

#pragma once

#include <juce_core/juce_core.h>

// Note number to name and back; sharps on output, note 60 is "C3", octaves below 0 carry
// their minus sign ("C-2" is 0).

// "-" for numbers outside 0..127 (isWhiteKey then untouched).
juce::String getNoteName (int noteNumber, bool* isWhiteKey = nullptr);

// A letter C..B, an optional "b" or "#", then an optional octave digit with its sign; a name
// without an octave reads octave 0 ("C" is 24). Returns -1 for text that is not a note name;
// the result is not range-checked otherwise ("A9" is 141), callers accept 0..127.
int parseNoteName (const juce::String& text);

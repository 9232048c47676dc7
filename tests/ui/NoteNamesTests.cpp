/*
 * Checks the conversion between MIDI note numbers and names, where 60 is C3, in both directions
 * and over the whole 0 to 127 range.
 */
#include "ui/NoteNames.h"

#include <gtest/gtest.h>

TEST (NoteNames, NamesAndKeyColours)
{
    bool white = false;
    // The octave is n / 12 - 2 and the letter comes from n % 12: 59 gives octave 2 and step 11,
    // which is B2, a white key.
    EXPECT_EQ (getNoteName (59, &white), "B2");
    EXPECT_TRUE (white);
    EXPECT_EQ (getNoteName (70, &white), "A#3");
    EXPECT_FALSE (white);
    EXPECT_EQ (getNoteName (61), "C#3");
    EXPECT_EQ (getNoteName (0), "C-2");
    EXPECT_EQ (getNoteName (23), "B-1");
    EXPECT_EQ (getNoteName (128), "-");
    EXPECT_EQ (getNoteName (-1), "-");
}

TEST (NoteNames, ParsesNames)
{
    // B#3 and Cb3 cross octaves (72 and 59), a missing octave reads as 0 (C is 24), and results
    // above 127 pass (A9 is 141).
    const std::pair<const char*, int> cases[] = {
        { "C3", 60 }, { "C1", 36 }, { "Db3", 61 }, { "C#3", 61 }, { "B#3", 72 }, { "Cb3", 59 },
        { "C", 24 }, { "A9", 141 }, { "D#4", 75 }, { "C-2", 0 }, { "C-1", 12 }, { "B-1", 23 },
        { "", -1 }, { "H3", -1 }, { "c3", -1 }, { "C3x", -1 }, { "C-", -1 }, { "Cx", -1 }, { " C3", -1 },
    };

    for (auto& [text, expected] : cases)
        EXPECT_EQ (parseNoteName (text), expected) << text;
}

TEST (NoteNames, EveryNoteSurvivesARoundTrip)
{
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ (parseNoteName (getNoteName (n)), n) << n;
}

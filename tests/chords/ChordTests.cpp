/*
 * Tests how BasicChord turns a root, intervals, inversion, centre note, fifth alteration, tensions
 * and closed form into MIDI note numbers. It also checks how every root name maps to a root note,
 * how invertNotes behaves at the ends of the 0 to 127 range, and that GuitarChord returns its
 * notes as stored. Each Voicing row holds every setting plus the expected notes. makeChord copies
 * those settings onto a default chord, so one row describes one case.
 */
#include "chords/Chord.h"
#include "core/Globals.h"

#include <gtest/gtest.h>

namespace
{
// One table case: the defaults are the values rows use for root position, no centring (-1), an
// unaltered fifth, no tensions and open form.
struct Voicing
{
    const char* what;
    const char* root;
    std::vector<int> intervals;
    int inversion = 0;
    int centre = -1;
    int fifth = 0;
    std::array<bool, 4> tensions {};
    bool closed = false;
    std::vector<int> expected;
};

BasicChord makeChord (const Voicing& v)
{
    BasicChord chord;
    chord.setRoot (v.root);
    chord.intervals = v.intervals;
    chord.inversion = v.inversion;
    chord.centreNote = v.centre;
    chord.fifthAlteration = v.fifth;
    chord.tensions = v.tensions;
    chord.closedForm = v.closed;
    return chord;
}

// Intervals in semitones above the root; the thirteenth stacks the seventh, ninth, eleventh and
// thirteenth as 10, 14, 17 and 21.
const std::vector<int> major { 0, 4, 7 }, major7 { 0, 4, 7, 11 }, ninth { 0, 4, 7, 10, 14 },
                       thirteenth { 0, 4, 7, 10, 14, 17, 21 }, dim { 0, 3, 6 }, m7b5 { 0, 3, 6, 10 };
}

TEST (BasicChord, DefaultsAreCMajorInRootPosition)
{
    BasicChord chord;
    EXPECT_EQ (chord.typeName, "M");
    EXPECT_EQ (chord.rootName, "C");
    EXPECT_EQ (chord.rootNote, 60);
    EXPECT_EQ (chord.getNotes(), (std::vector<int> { 60, 64, 67 }));
}

TEST (BasicChord, VoicingTable)
{
    // Inversion 1 lifts the lowest note an octave (60 to 72), and -1 drops the highest (67 to 55).
    // For the ninth, 72 would still lie below 74, so 60 rises 24 to 84. Tensions add 13, 15, 18
    // and 20 above the root, and the closed form folds 73 and 78 down an octave to 61 and 66.
    const Voicing table[] {
        { "M", "C", major, 0, -1, 0, {}, false, { 60, 64, 67 } },
        { "M inversion 1", "C", major, 1, -1, 0, {}, false, { 64, 67, 72 } },
        { "M inversion 2", "C", major, 2, -1, 0, {}, false, { 67, 72, 76 } },
        { "M inversion 3", "C", major, 3, -1, 0, {}, false, { 72, 76, 79 } },
        { "M inversion -1", "C", major, -1, -1, 0, {}, false, { 55, 60, 64 } },
        { "9 inversion 1: shift 24", "C", ninth, 1, -1, 0, {}, false, { 64, 67, 70, 74, 84 } },
        { "M centred on 72", "C", major, 0, 72, 0, {}, false, { 67, 72, 76 } },
        { "M centred on 64", "C", major, 0, 64, 0, {}, false, { 60, 64, 67 } },
        { "13 closed", "C", thirteenth, 0, -1, 0, {}, true, { 60, 62, 64, 65, 67, 69, 70 } },
        { "dim sharp fifth", "C", dim, 0, -1, 1, {}, false, { 60, 63, 66, 68 } },
        { "M flat fifth flat nine", "C", major, 0, -1, -1, { true, false, false, false }, false, { 60, 64, 66, 73 } },
        // Halves round away from zero: -0.5 goes down, +0.5 up (half to even would give 0 both times).
        { "M7 centred on 64", "C", major7, 0, 64, 0, {}, false, { 59, 60, 64, 67 } },
        { "M7 centred on 67", "C", major7, 0, 67, 0, {}, false, { 64, 67, 71, 72 } },
        // The range stop: raised notes stay raised.
        { "B# 13 inversion 10", "B#", thirteenth, 10, -1, 0, {}, false, { 106, 110, 113, 117, 120, 124, 127 } },
        { "B# 13 inversion 11", "B#", thirteenth, 11, -1, 0, {}, false, { 106, 110, 113, 117, 120, 124, 127 } },
        { "M inversion -10 stops at 0", "C", major, -10, -1, 0, {}, false, { 19, 24, 28 } },
        { "M centred on 0", "C", major, 0, 0, 0, {}, false, { 0, 4, 7 } },
        { "centring ignores the inversion", "C", major, 5, 64, 0, {}, false, { 60, 64, 67 } },
        { "m7-5 flat fifth changes nothing", "C", m7b5, 0, -1, -1, {}, false, { 60, 63, 66, 70 } },
        { "m7-5 sharp fifth adds 8", "C", m7b5, 0, -1, 1, {}, false, { 60, 63, 66, 68, 70 } },
        { "closed form folds tensions", "C", major, 0, -1, 0, { true, false, true, false }, true, { 60, 61, 64, 66, 67 } },
        { "all tensions", "C", major, 0, -1, 0, { true, true, true, true }, false, { 60, 64, 67, 73, 75, 78, 80 } },
        { "Cb is below C", "Cb", major, 0, -1, 0, {}, false, { 59, 63, 66 } },
        { "huge inversion ends at the range", "C", major, std::numeric_limits<int>::max(), -1, 0, {}, false, { 120, 124, 127 } },
        { "most negative inversion ends at 0", "C", major, std::numeric_limits<int>::min(), -1, 0, {}, false, { 0, 4, 7 } },
    };

    for (const auto& v : table)
        EXPECT_EQ (makeChord (v).getNotes(), v.expected) << v.what;
}

TEST (BasicChord, RootNotesOfAllNames)
{
    // Ordered to match chordRootNames index for index, which the size check pins at 21 entries.
    const int expected[] { 69, 71, 60, 62, 64, 65, 67, 68, 70, 59, 61, 63, 64, 66, 70, 72, 61, 63, 65, 66, 68 };
    ASSERT_EQ (chordRootNames.size(), 21);

    for (int i = 0; i < chordRootNames.size(); ++i)
        EXPECT_EQ (BasicChord::rootNoteOf (chordRootNames[i]), expected[i]) << chordRootNames[i];
}

TEST (BasicChord, InvertNotesStopsAtTheRange)
{
    std::vector<int> notes { 116, 120, 123 };
    // An inversion step that would leave the 0 to 127 range is not taken, so the notes stay as
    // they were.
    BasicChord::invertNotes (1, notes);
    EXPECT_EQ (notes, (std::vector<int> { 116, 120, 123 })) << "116 + 12 would pass 127";

    notes = { 5, 9 };
    BasicChord::invertNotes (-1, notes);
    EXPECT_EQ (notes, (std::vector<int> { 5, 9 })) << "9 - 12 would fall below 0";

    std::vector<int> empty;
    BasicChord::invertNotes (3, empty);
    EXPECT_TRUE (empty.empty());
}

TEST (GuitarChord, KeepsItsStoredOrder)
{
    // Duplicates and order are kept as given, while sortedDistinctNotes sorts the notes and drops
    // the repeats.
    EXPECT_EQ (GuitarChord ({ 45, 59, 64, 59, 64 }).getNotes(), (std::vector<int> { 45, 59, 64, 59, 64 }));
    EXPECT_TRUE (GuitarChord().getNotes().empty());
    EXPECT_EQ (sortedDistinctNotes (GuitarChord ({ 45, 59, 64, 59, 64 })), (std::vector<int> { 45, 59, 64 }));
}

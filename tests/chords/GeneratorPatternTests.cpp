/*
 * Unit tests for the two timing patterns: ArpegioPattern, a grid of cells indexed by slot and row
 * plus a length, and DurationPattern, 16 slots filled from a list of note lengths. They check
 * periodic row filling, that clear keeps the length, that copies share no state, and how lengths
 * are laid out, cycled and cut off at the end of the slots.
 */
#include "ChordTestSupport.h"

#include "chords/ArpegioPattern.h"
#include "chords/DurationPattern.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (ArpegioPattern, StartsEmptyWithFullLength)
{
    const ArpegioPattern p;
    EXPECT_EQ (p.length, 16);

    for (int t = 0; t < 16; ++t)
        EXPECT_TRUE (rowsOn (p, t).empty()) << t;
}

TEST (ArpegioPattern, PeriodicRowsSetOnlyTheirOwnRow)
{
    ArpegioPattern p;
    p.cells[3][5] = 127;      // another row keeps its cells
    p.cells[4][2] = 127;      // the row's own cells are all rewritten

    p.applyPeriodicRow (2, 5, 7);   // (t - 7) mod 5 == 0: slots 2, 7, 12

    for (int t = 0; t < 16; ++t)
    {
        const bool expected = t == 2 || t == 7 || t == 12;
        EXPECT_EQ (p.cells[(size_t) t][2], expected ? 127 : 0) << t;
    }

    EXPECT_EQ (p.cells[3][5], 127);

    // Period 1 with offset 0 sets every slot of row 15.
    p.applyPeriodicRow (15, 1, 0);
    for (int t = 0; t < 16; ++t)
        EXPECT_EQ (p.cells[(size_t) t][15], 127);

    p.applyPeriodicRow (0, 4, -1);   // a negative offset: slots 3, 7, 11, 15
    // rowsOn lists the rows set at a slot: row 0 now comes first at slot 3, while slot 4 holds
    // only row 15.
    EXPECT_EQ (rowsOn (p, 3).front(), 0);
    EXPECT_NE (rowsOn (p, 4).front(), 0);
}

TEST (ArpegioPattern, ClearKeepsTheLength)
{
    ArpegioPattern p;
    p.length = 5;
    p.applyPeriodicRow (8, 1, 0);
    p.clear();

    EXPECT_EQ (p.length, 5);
    for (int t = 0; t < 16; ++t)
        EXPECT_TRUE (rowsOn (p, t).empty()) << t;
}

TEST (ArpegioPattern, CopiesAreIndependent)
{
    ArpegioPattern a;
    a.applyPeriodicRow (3, 2, 0);
    a.length = 7;

    // b is a copy; clearing it and changing its length leave a's cells and length as they were.
    ArpegioPattern b (a);
    b.clear();
    b.length = 2;

    EXPECT_EQ (a.cells[0][3], 127);
    EXPECT_EQ (a.length, 7);
}

TEST (DurationPattern, FillsLengthsEndToEndCyclingThroughTheList)
{
    struct Case { std::vector<double> lengths; std::array<double, 16> slots; };
    // Each expected slot holds the length that starts there and zeros for the slots it covers.
    // Starts advance by each length's whole part: { 4, 3, 2, 3, 4 } starts at 0, 4, 7, 9, 12 and
    // the next would be 16; 1.5 and 2.75 step 1 and 2, so the pair repeats every 3 slots.
    const Case cases[] = {
        { { 1 },             { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 } },
        { { 3 },             { 3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 3 } },
        { { 1, 2, 1 },       { 1, 2, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1 } },
        { { 4, 3, 2, 3, 4 }, { 4, 0, 0, 0, 3, 0, 0, 2, 0, 3, 0, 0, 4, 0, 0, 0 } },
        { { 1.5, 2.75 },     { 1.5, 2.75, 0, 1.5, 2.75, 0, 1.5, 2.75, 0, 1.5, 2.75, 0, 1.5, 2.75, 0, 1.5 } },
        { { 20 },            { 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { {},                {} },
    };

    for (auto& c : cases)
    {
        DurationPattern d;
        // Pre-filled with 9 so the empty list shows every slot is reset to 0.
        d.slots.fill (9.0);   // cleared first
        d.fillFromLengths (c.lengths);
        EXPECT_EQ (d.slots, c.slots) << c.lengths.size();
    }
}

TEST (DurationPattern, LengthsBelowOneStopInsteadOfLoopingForever)
{
    DurationPattern d;
    // 2 starts at slot 0; 0.5 would start at slot 2 with no whole part to advance, and slot 2
    // stays 0.
    d.fillFromLengths ({ 2, 0.5 });
    EXPECT_EQ (d.slots[0], 2.0);
    EXPECT_EQ (d.slots[2], 0.0);

    // A NaN length places nothing, so slot 0 stays 0.
    d.fillFromLengths ({ std::nan ("") });
    EXPECT_EQ (d.slots[0], 0.0);
}

/*
 * Checks DefaultTimingGenerator, which turns a step number and a list of row notes into one
 * GeneratedStep. The arpeggio grid picks which of 16 rows sound at the step's slot, the duration
 * pattern gives how long they last, and a weighted random draw over eight divisions fills
 * subdivision. Rows map onto the row notes around a centre and continue by octaves, and
 * octaveUnison adds copies an octave up. A missing duration, an empty row list or all-zero weights
 * gives the empty record. The tests also cover the hooks, the presets, seeded repeatability, and
 * use through the TimingPatternGenerator base.
 */
#include "ChordTestSupport.h"

#include "chords/TimingPatternGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <memory>

namespace
{
    // The empty record is what generate returns when nothing is written: subdivision 0, no notes
    // and zero duration. divisionMethod is still 1 as in sounding steps, and octaveUnison is false
    // even when the generator has it on.
    void expectEmptyRecord (const GeneratedStep& s, const std::string& context = {})
    {
        EXPECT_EQ (s.subdivision, 0) << context;
        EXPECT_EQ (s.divisionMethod, 1) << context;
        EXPECT_TRUE (s.notes.empty()) << context;
        EXPECT_FALSE (s.octaveUnison) << context;
        EXPECT_EQ (s.durationSteps, 0.0) << context;
    }

    // A generator whose slot 0 sounds exactly the given rows.
    void setRowsOfSlot0 (DefaultTimingGenerator& g, std::initializer_list<int> rows)
    {
        // Clearing first leaves only the listed rows on in slot 0, which is the slot step 0 reads.
        // 127 is the value the presets use for on.
        g.arpeggioPattern.clear();

        for (int r : rows)
            g.arpeggioPattern.cells[0][(size_t) r] = 127;
    }

    // Sixteen ascending notes, one per row, so row r sounds sixteenRows[r] exactly and no octave
    // wrapping occurs.
    const std::vector<int> sixteenRows { 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67, 69, 71, 72, 74, 76 };
}

TEST (TimingPatternGenerator, NewGeneratorHasTheDefaults)
{
    const DefaultTimingGenerator g;

    EXPECT_EQ (g.centreNote, 63);
    EXPECT_EQ (g.insertPosition, 1);
    EXPECT_EQ (g.durationBeats, -1);
    EXPECT_TRUE (g.clearBeforeInsertion);
    EXPECT_TRUE (g.forwardPlayheadAfterInsertion);
    EXPECT_FALSE (g.octaveUnison);
    EXPECT_FALSE (g.centreNoteSource);
    EXPECT_FALSE (g.rowNotesSource);
    EXPECT_FALSE (g.onPutSequence);

    // Only weight 1 is non-zero, so every sounding step draws subdivision 1 unless a test changes
    // the weights.
    const std::array<double, 8> weights { 0, 1, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ (g.divisionWeights, weights);

    ASSERT_EQ (g.arpeggioPresets.size(), 49u);
    ASSERT_EQ (g.durationPresets.size(), 10u);
    // The current patterns start equal to the first presets, but editing them does not change the
    // presets, as EditingTheCurrentPatternsLeavesThePresets shows.
    EXPECT_EQ (g.arpeggioPattern.cells, g.arpeggioPresets[0].cells);
    EXPECT_EQ (g.arpeggioPattern.length, 16);
    EXPECT_EQ (g.durationPattern.slots, g.durationPresets[0].slots);
}

TEST (TimingPatternGenerator, UnsetHooksAreNeverCalled)
{
    DefaultTimingGenerator g;

    // With no hooks set, fetchCentreNote gives -1, fetchRowNotes gives an empty list, and
    // putSequence does nothing.
    EXPECT_EQ (g.fetchCentreNote(), -1);
    EXPECT_TRUE (g.fetchRowNotes().empty());
    EXPECT_NO_THROW (g.putSequence());

    int puts = 0;
    g.centreNoteSource = [] { return 64; };
    g.rowNotesSource = [] { return std::vector<int> { 60, 62 }; };
    g.onPutSequence = [&puts] { ++puts; };

    EXPECT_EQ (g.fetchCentreNote(), 64);
    EXPECT_EQ (g.fetchRowNotes(), (std::vector<int> { 60, 62 }));
    g.putSequence();
    EXPECT_EQ (puts, 1);
}

TEST (TimingPatternGenerator, NoDurationAtTheSlotGivesTheEmptyRecord)
{
    DefaultTimingGenerator g;
    g.octaveUnison = true;
    g.arpeggioPattern = g.arpeggioPresets[45];   // cells on in every slot
    g.durationPattern = g.durationPresets[9];    // 4 0 0 0 3 0 0 2 0 3 0 0 4 0 0 0

    // Duration preset 9 is zero at slots 1, 2, 3 and 5, and steps 17 and 31 wrap to slots 1 and
    // 15, which are also zero. So the record is empty even with every cell on and octaveUnison
    // set.
    for (int step : { 1, 2, 3, 5, 17, 31 })
        expectEmptyRecord (g.generate (step, sixteenRows), "step " + std::to_string (step));

    // Only a positive duration counts: negative and NaN slots are treated like zero.
    g.durationPattern.slots[0] = -2.0;
    expectEmptyRecord (g.generate (0, sixteenRows), "negative slot");

    g.durationPattern.slots[0] = std::nan ("");
    expectEmptyRecord (g.generate (0, sixteenRows), "NaN slot");

    // Slot 4 holds 3, so step 4 sounds for three steps with the default division 1.
    const auto s = g.generate (4, sixteenRows);
    EXPECT_EQ (s.subdivision, 1);
    EXPECT_EQ (s.durationSteps, 3.0);
}

TEST (TimingPatternGenerator, EmptyRowListWritesNothing)
{
    DefaultTimingGenerator g;
    g.arpeggioPattern = g.arpeggioPresets[48];

    // With no row notes there is nothing to map rows onto, even though preset 48 turns on six rows
    // in every slot.
    for (int step = 0; step < 20; ++step)
        expectEmptyRecord (g.generate (step, {}), std::to_string (step));
}

TEST (TimingPatternGenerator, RowsMapOntoTheRowNotesAndContinueByOctaves)
{
    struct Case { std::vector<int> rowNotes; int row; std::vector<int> expected; };
    // The expected notes fit index = row - (8 - n / 2) for n row notes: the index wraps into the
    // list, and each full wrap adds or subtracts 12. With { 60, 64, 67 }, row 6 gives index -1, so
    // 67 - 12 = 55. With { 60 }, row 13 gives index 5, so 60 + 60 = 120. Results outside 0..127
    // are removed.
    const Case cases[] = {
        { { 60, 62, 64, 65 }, 0, { 40 } },     // index -6: two wraps below, rows[2] - 24
        { { 60, 62, 64, 65 }, 8, { 64 } },
        { { 60, 62, 64, 65 }, 10, { 60 + 12 } },
        { { 60, 62, 64, 65 }, 15, { 62 + 24 } },
        { { 60, 64, 67 }, 6, { 55 } },
        { { 60, 64, 67 }, 7, { 60 } },
        { { 60, 64, 67 }, 8, { 64 } },
        { { 60, 64, 67 }, 9, { 67 } },
        { { 60, 64, 67 }, 10, { 72 } },
        { { 60 }, 8, { 60 } },
        { { 60 }, 13, { 120 } },
        { { 60 }, 14, {} },                    // 132: dropped, not clamped
        { { 60 }, 7, { 48 } },
        { { 60 }, 3, { 0 } },
        { { 60 }, 2, {} },                     // -12: dropped
        { { 10, 130 }, 8, {} },                // a row note above 127 is dropped
        { { 10, 130 }, 9, { 22 } },
        { { -3, 5 }, 7, {} },
    };

    DefaultTimingGenerator g;

    for (auto& c : cases)
    {
        setRowsOfSlot0 (g, { c.row });
        const auto s = g.generate (0, c.rowNotes);
        EXPECT_EQ (s.notes, c.expected) << "row " << c.row << " of " << c.rowNotes.size() << " notes";
        // A dropped note does not turn the step into the empty record: subdivision stays 1 even
        // when notes ends up empty.
        EXPECT_EQ (s.subdivision, 1);
    }

    // With sixteen row notes the offset is 8 - 16 / 2 = 0, so row r gives sixteenRows[r].
    for (int row = 0; row < 16; ++row)
    {
        setRowsOfSlot0 (g, { row });
        EXPECT_EQ (g.generate (0, sixteenRows).notes, (std::vector<int> { sixteenRows[(size_t) row] })) << row;
    }
}

TEST (TimingPatternGenerator, AnyNonZeroCellCountsAsOn)
{
    DefaultTimingGenerator g;
    g.arpeggioPattern.clear();
    // Any non-zero value is on, negative ones included: rows 3, 5 and 9 give 55, 59 and 65, in row
    // order.
    g.arpeggioPattern.cells[0][3] = 1;
    g.arpeggioPattern.cells[0][5] = -7;
    g.arpeggioPattern.cells[0][9] = 127;

    EXPECT_EQ (g.generate (0, sixteenRows).notes, (std::vector<int> { 55, 59, 65 }));
}

TEST (TimingPatternGenerator, OctaveUnisonAddsCopiesUpTo127)
{
    struct Case { std::vector<int> rowNotes; std::vector<int> rows; std::vector<int> expected; };
    // Each note gets a copy 12 higher unless that would pass 127, so 115 gets 127 and 120 gets
    // none. The originals come out in row order, not the order the rows were set, the copies
    // follow all of them, and duplicates such as 72 are kept.
    const Case cases[] = {
        { { 100 }, { 8 }, { 100, 112 } },
        { { 120 }, { 8 }, { 120 } },
        { { 115 }, { 8 }, { 115, 127 } },
        { { 60, 72 }, { 7, 8 }, { 60, 72, 72, 84 } },
        { { 60, 64, 67 }, { 9, 7, 8 }, { 60, 64, 67, 72, 76, 79 } },
        { { 60 }, { 14 }, {} },                // the dropped note loses its copy too
    };

    DefaultTimingGenerator g;
    g.octaveUnison = true;

    for (auto& c : cases)
    {
        g.arpeggioPattern.clear();
        for (int r : c.rows)
            g.arpeggioPattern.cells[0][(size_t) r] = 127;

        const auto s = g.generate (0, c.rowNotes);
        EXPECT_EQ (s.notes, c.expected) << c.rowNotes.front();
        EXPECT_TRUE (s.octaveUnison);
    }

    // With unison off, rows 8 and 7 still come out in row order, 60 then 72, and the record
    // reports octaveUnison false.
    g.octaveUnison = false;
    setRowsOfSlot0 (g, { 8, 7 });
    const auto s = g.generate (0, { 60, 72 });
    EXPECT_EQ (s.notes, (std::vector<int> { 60, 72 }));
    EXPECT_FALSE (s.octaveUnison);
}

TEST (TimingPatternGenerator, RisingPresetOverTheRowNotes)
{
    DefaultTimingGenerator g;
    g.arpeggioPattern = g.arpeggioPresets[7];   // rows 4..11 rising

    // Preset 7 is the rising span of 7 + 1 = 8, so step t sounds row 4 + t mod 8, and duration
    // preset 0 gives 1 on every step.
    for (int step = 0; step < 24; ++step)
    {
        const auto s = g.generate (step, sixteenRows);
        EXPECT_EQ (s.subdivision, 1);
        EXPECT_EQ (s.divisionMethod, 1);
        EXPECT_EQ (s.notes, (std::vector<int> { sixteenRows[(size_t) (4 + step % 8)] })) << step;
        EXPECT_FALSE (s.octaveUnison);
        EXPECT_EQ (s.durationSteps, 1.0);
    }
}

TEST (TimingPatternGenerator, GridAndDurationsCycleSeparately)
{
    DefaultTimingGenerator g;
    g.arpeggioPattern.clear();
    // Length 3 cycles the grid every three steps while the durations keep all 16 slots, so step 16
    // reads grid slot 16 mod 3 = 1 but duration slot 0, and step 47 reads grid slot 2 and duration
    // slot 15.
    g.arpeggioPattern.length = 3;

    for (int t = 0; t < 16; ++t)
    {
        g.arpeggioPattern.cells[(size_t) t][(size_t) t] = 127;   // slot t sounds row t
        g.durationPattern.slots[(size_t) t] = t + 1;             // slot t lasts t + 1 steps
    }

    struct Case { int step, gridSlot, durationSlot; };
    const Case cases[] = { { 0, 0, 0 }, { 2, 2, 2 }, { 3, 0, 3 }, { 16, 1, 0 }, { 17, 2, 1 }, { 47, 2, 15 } };

    for (auto& c : cases)
    {
        const auto s = g.generate (c.step, sixteenRows);
        EXPECT_EQ (s.notes, (std::vector<int> { sixteenRows[(size_t) c.gridSlot] })) << c.step;
        EXPECT_EQ (s.durationSteps, c.durationSlot + 1.0) << c.step;
    }

    // Lengths outside 1..16 (never set by the editors) neither divide by zero nor read past the grid.
    for (int length : { 0, -4, 17, 1000 })
    {
        g.arpeggioPattern.length = length;
        // EXPECT_NO_THROW shows only that generate returns; the notes these lengths give are not
        // checked.
        EXPECT_NO_THROW (g.generate (5, sixteenRows)) << length;
    }

    // Step -1 reads duration slot 15, which holds 15 + 1 = 16.
    g.arpeggioPattern.length = 16;
    EXPECT_EQ (g.generate (-1, sixteenRows).durationSteps, 16.0);   // wraps like a step before the start
}

TEST (TimingPatternGenerator, OneNonZeroWeightAlwaysDrawsThatDivision)
{
    DefaultTimingGenerator g;
    g.arpeggioPattern = g.arpeggioPresets[2];

    // Preset 2 turns on one row in every slot, so each step has exactly one note to carry.
    for (int k = 0; k < 8; ++k)
    {
        g.divisionWeights.fill (0.0);
        g.divisionWeights[(size_t) k] = k == 3 ? 0.01 : 1.0;   // only ratios matter

        for (int step = 0; step < 32; ++step)
        {
            const auto s = g.generate (step, sixteenRows);
            // The drawn index is stored unchanged as subdivision, 0 included.
            EXPECT_EQ (s.subdivision, k) << step;
            // A rest still carries its notes; writers skip it by its count.
            EXPECT_EQ (s.notes.size(), 1u) << step;
            EXPECT_EQ (s.durationSteps, 1.0);
        }
    }

    // pickDivision gives -1 for all-zero weights, and generate then returns the empty record
    // instead of a rest.
    g.divisionWeights.fill (0.0);
    for (int step = 0; step < 32; ++step)
        expectEmptyRecord (g.generate (step, sixteenRows), std::to_string (step));
}

TEST (TimingPatternGenerator, DivisionDrawFollowsTheRunningSums)
{
    using W = std::array<double, 8>;

    struct Case { W weights; double u; int expected; };
    // u is scaled by the weight total, and the first index whose running sum exceeds that value
    // wins. With weights 0.5, 0, 0.5 and 0.5 at index 7, the total is 1.5: u 0.5 gives 0.75, which
    // is past the first sum of 0.5 but not the second of 1.0, so index 2; u 0.7 gives 1.05, which
    // is past 1.0, so index 7.
    const Case cases[] = {
        { { 1, 0, 0, 0, 0, 0, 0, 0 }, 0.0, 0 },
        { { 0, 1, 0, 0, 0, 0, 0, 0 }, 0.0, 1 },            // a zero weight is never chosen
        { { 1, 1, 0, 0, 0, 0, 0, 0 }, 0.49, 0 },
        { { 1, 1, 0, 0, 0, 0, 0, 0 }, 0.5, 1 },            // on a boundary: the later index
        { { 1, 1, 0, 0, 0, 0, 0, 0 }, 0.999, 1 },
        { { 0, 0, 0, 0, 0, 0, 0, 0.2 }, 0.999, 7 },
        { { 0.5, 0, 0.5, 0, 0, 0, 0, 0.5 }, 0.5, 2 },
        { { 0.5, 0, 0.5, 0, 0, 0, 0, 0.5 }, 0.7, 7 },
        { { 0, 0, 0, 0, 0, 0, 0, 0 }, 0.3, -1 },
    };

    for (auto& c : cases)
        EXPECT_EQ (DefaultTimingGenerator::pickDivision (c.weights, c.u), c.expected) << c.u;
}

TEST (TimingPatternGenerator, SeededDrawsAreRepeatable)
{
    // A seeded generator must draw exactly as juce::Random with the same seed, one nextDouble per
    // step. With weights 1 and 1, a value below 0.5 gives rest 0, otherwise 1.
    constexpr juce::int64 seed = 12345;

    DefaultTimingGenerator a, b;
    a.divisionWeights = b.divisionWeights = { 1, 1, 0, 0, 0, 0, 0, 0 };
    a.setRandomSeed (seed);
    b.setRandomSeed (seed);

    juce::Random reference (seed);
    int rests = 0;

    for (int step = 0; step < 400; ++step)
    {
        const int expected = reference.nextDouble() < 0.5 ? 0 : 1;
        const auto s = a.generate (step, sixteenRows);
        EXPECT_EQ (s.subdivision, expected) << step;
        // A second generator with the same seed matches step for step, so the draws depend only on
        // the seed and the order of calls.
        EXPECT_EQ (b.generate (step, sixteenRows).subdivision, s.subdivision) << step;
        rests += s.subdivision == 0 ? 1 : 0;
    }

    // About half of the steps are rests.
    EXPECT_GT (rests, 150);
    EXPECT_LT (rests, 250);
}

TEST (TimingPatternGenerator, UnseededDrawsVaryFromStepToStep)
{
    // No seed is set, so only the spread of rests is checked, not their sequence.
    DefaultTimingGenerator g;
    g.divisionWeights = { 1, 1, 0, 0, 0, 0, 0, 0 };

    int rests = 0;
    for (int step = 0; step < 400; ++step)
        rests += g.generate (step, sixteenRows).subdivision == 0 ? 1 : 0;

    // Far from every step alike: the chance of falling outside is below one in a billion.
    EXPECT_GT (rests, 100);
    EXPECT_LT (rests, 300);
}

TEST (TimingPatternGenerator, ArpeggioPresetsPlayTheirRows)
{
    const DefaultTimingGenerator g;
    using Rows = std::vector<int>;

    struct Case { int preset; std::vector<Rows> slots; };
    // rowsOn lists the rows set in a slot in rising order. Preset 2 is the rising span 3, 17 and
    // 30 are the falling spans 3 and 16, 32 and 33 are the mirrored spans 4 and 5, and 45 and 48
    // are block chords of 3 and 6 rows.
    const Case cases[] = {
        { 0, { { 8 }, { 8 }, { 8 }, { 8 }, { 8 }, { 8 }, { 8 }, { 8 }, { 8 }, { 8 }, { 8 }, { 8 }, { 8 }, { 8 }, { 8 }, { 8 } } },
        { 2, { { 7 }, { 8 }, { 9 }, { 7 }, { 8 }, { 9 }, { 7 }, { 8 }, { 9 }, { 7 }, { 8 }, { 9 }, { 7 }, { 8 }, { 9 }, { 7 } } },
        { 7, { { 4 }, { 5 }, { 6 }, { 7 }, { 8 }, { 9 }, { 10 }, { 11 }, { 4 }, { 5 }, { 6 }, { 7 }, { 8 }, { 9 }, { 10 }, { 11 } } },
        { 17, { { 9 }, { 8 }, { 7 }, { 9 }, { 8 }, { 7 }, { 9 }, { 8 }, { 7 }, { 9 }, { 8 }, { 7 }, { 9 }, { 8 }, { 7 }, { 9 } } },
        { 30, { { 15 }, { 14 }, { 13 }, { 12 }, { 11 }, { 10 }, { 9 }, { 8 }, { 7 }, { 6 }, { 5 }, { 4 }, { 3 }, { 2 }, { 1 }, { 0 } } },
        { 32, { { 6, 9 }, { 7, 8 }, { 7, 8 }, { 6, 9 }, { 6, 9 }, { 7, 8 }, { 7, 8 }, { 6, 9 },
                { 6, 9 }, { 7, 8 }, { 7, 8 }, { 6, 9 }, { 6, 9 }, { 7, 8 }, { 7, 8 }, { 6, 9 } } },
        { 33, { { 6, 10 }, { 7, 9 }, { 8 }, { 7, 9 }, { 6, 10 }, { 6, 10 }, { 7, 9 }, { 8 },
                { 7, 9 }, { 6, 10 }, { 6, 10 }, { 7, 9 }, { 8 }, { 7, 9 }, { 6, 10 }, { 6, 10 } } },
        { 45, std::vector<Rows> (16, Rows { 7, 8, 9 }) },
        { 48, std::vector<Rows> (16, Rows { 5, 6, 7, 8, 9, 10 }) },
    };

    for (auto& c : cases)
        for (int t = 0; t < 16; ++t)
            EXPECT_EQ (rowsOn (g.arpeggioPresets[(size_t) c.preset], t), c.slots[(size_t) t])
                << "preset " << c.preset << " slot " << t;
}

TEST (TimingPatternGenerator, ArpeggioPresetFamiliesFollowTheirSpans)
{
    const DefaultTimingGenerator g;

    for (size_t i = 0; i < g.arpeggioPresets.size(); ++i)
    {
        const auto& p = g.arpeggioPresets[i];
        EXPECT_EQ (p.length, 16) << i;

        for (int t = 0; t < 16; ++t)
        {
            // Every preset cell is 0 or 127, though generate treats any non-zero value as on.
            for (int cell : p.cells[(size_t) t])
                EXPECT_TRUE (cell == 0 || cell == 127) << i;

            const auto rows = rowsOn (p, t);
            const int index = (int) i;

            if (index < 16)                     // rising, span 1..16
            {
                // Rows are centred on 8, starting at base row 8 - s / 2 and moving up t mod s
                // steps. Span 3 gives 7, 8, 9, 7 and so on.
                const int s = index + 1;
                EXPECT_EQ (rows, (std::vector<int> { 8 - s / 2 + t % s })) << i << " " << t;
            }
            else if (index < 31)                // falling, span 2..16
            {
                // Span 3, preset 17, counts down from 7 + 2 = 9, giving 9, 8, 7, 9 and so on.
                const int s = index - 14;
                EXPECT_EQ (rows, (std::vector<int> { 8 - s / 2 + s - 1 - t % s })) << i << " " << t;
            }
            else if (index < 45)                // mirrored, span 3..16
            {
                // Two rows move toward each other from both ends of the span and merge when they
                // meet. Span 5, preset 33, gives {6, 10}, {7, 9}, {8}, {7, 9}, {6, 10} and then
                // repeats.
                const int s = index - 28, b = 8 - s / 2;
                std::vector<int> expected { b + t % s, b + s - 1 - t % s };
                std::sort (expected.begin(), expected.end());
                expected.erase (std::unique (expected.begin(), expected.end()), expected.end());
                EXPECT_EQ (rows, expected) << i << " " << t;
            }
            else                                // block chords, span 3..6
            {
                // Block chords hold s rows in every slot, starting at 8 - s / 2. Preset 48 (s = 6)
                // starts at row 5, and only the size and the first row are checked.
                const int s = index - 42;
                EXPECT_EQ ((int) rows.size(), s) << i;
                EXPECT_EQ (rows.front(), 8 - s / 2) << i;
            }
        }
    }
}

TEST (TimingPatternGenerator, DurationPresetsHoldTheirLengths)
{
    const DefaultTimingGenerator g;

    // Each row lists one preset's 16 durations in steps, and zeros mark slots where nothing
    // starts.
    const std::array<double, 16> expected[] = {
        { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 },
        { 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0 },
        { 3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 3 },
        { 4, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0 },
        { 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1 },
        { 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2 },
        { 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2, 0 },
        { 1, 2, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1 },
        { 2, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1 },
        { 4, 0, 0, 0, 3, 0, 0, 2, 0, 3, 0, 0, 4, 0, 0, 0 },
    };

    ASSERT_EQ (g.durationPresets.size(), std::size (expected));

    for (size_t i = 0; i < std::size (expected); ++i)
        EXPECT_EQ (g.durationPresets[i].slots, expected[i]) << i;
}

TEST (TimingPatternGenerator, EditingTheCurrentPatternsLeavesThePresets)
{
    DefaultTimingGenerator g;
    g.arpeggioPattern.clear();
    // Clearing the current patterns must not touch the preset tables they were copied from.
    g.durationPattern.slots.fill (0.0);

    EXPECT_EQ (rowsOn (g.arpeggioPresets[0], 0), (std::vector<int> { 8 }));
    EXPECT_EQ (g.durationPresets[0].slots[0], 1.0);

    g.arpeggioPattern = g.arpeggioPresets[2];
    g.durationPattern = g.durationPresets[1];
    // Preset 2 sounds row 9 at slot 2, where duration preset 1 gives 2. At slot 3 that preset's
    // duration is 0, so the record is empty.
    EXPECT_EQ (g.generate (2, sixteenRows).notes, (std::vector<int> { sixteenRows[9] }));
    expectEmptyRecord (g.generate (3, sixteenRows));
}

TEST (TimingPatternGenerator, WorksThroughTheAbstractInterface)
{
    std::unique_ptr<TimingPatternGenerator> g = std::make_unique<DefaultTimingGenerator>();
    // The hooks and generate are reached through the base pointer. With default weights and preset
    // 0, slot 0 sounds row 8.
    g->rowNotesSource = [] { return sixteenRows; };

    const auto s = g->generate (0, g->fetchRowNotes());
    EXPECT_EQ (s.notes, (std::vector<int> { sixteenRows[8] }));
}

/*
 * Tests the seeded table of random floats, the index arithmetic used to look values up in it, the
 * slot that rebuilds the table when its seed changes, and NoteNumberSet. Each table entry must
 * equal what juce::Random gives for the seed after 100 discarded draws. lookupIndex maps step,
 * seed and note to (step × 128 + seed + k) mod 4096, always in 0 to 4095 with no overflow.
 * NoteNumberSet holds note numbers 0 to 127 in ascending order.
 */
#include "modifiers/NoteNumberSet.h"
#include "modifiers/SeededRandomTable.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

TEST (SeededRandomTable, HoldsTheFrameworksNumbersForTheSeed)
{
    // Fixed values for seeds 0 and 1, checked across the whole index range from entry 0 to entry
    // 4095.
    const SeededRandomTable zero (0);
    EXPECT_NEAR (zero[0], 0.5259719f, 1e-7);
    EXPECT_NEAR (zero[1], 0.7284167f, 1e-7);
    EXPECT_NEAR (zero[2], 0.2663143f, 1e-7);
    EXPECT_NEAR (zero[3], 0.7834840f, 1e-7);
    EXPECT_NEAR (zero[60], 0.2210590f, 1e-7);
    EXPECT_NEAR (zero[128], 0.5745633f, 1e-7);
    EXPECT_NEAR (zero[4095], 0.0835198f, 1e-7);

    const SeededRandomTable one (1);
    EXPECT_NEAR (one[0], 0.3625579f, 1e-7);
    EXPECT_NEAR (one[1], 0.4136801f, 1e-7);
    EXPECT_NEAR (one[2], 0.5860570f, 1e-7);
    EXPECT_NEAR (one[3], 0.3002622f, 1e-7);

    // Every entry, for a few seeds, as the generator gives it: 100 draws dropped, then floats.
    for (int seed : { 0, 1, 7, -1, 99999999, INT_MIN, INT_MAX })
    {
        // The table must match a juce::Random given the same seed as a 64-bit value, with its
        // first 100 nextInt draws discarded and each entry then taken from nextFloat in order.
        // Every entry must lie in 0 to 1, with 1 excluded.
        const SeededRandomTable table (seed);
        juce::Random random;
        random.setSeed ((juce::int64) seed);

        for (int i = 0; i < 100; ++i)
            random.nextInt();

        for (int i = 0; i < SeededRandomTable::size; ++i)
        {
            const float expected = random.nextFloat();
            ASSERT_EQ (table[i], expected) << "seed " << seed << " entry " << i;
            ASSERT_GE (table[i], 0.0f);
            ASSERT_LT (table[i], 1.0f);
        }
    }
}

TEST (SeededRandomTable, LookupIndexIsANonNegativeRemainderForEverySeed)
{
    struct Case { int step, seed, k, index; };
    // Each case is step, seed, k and the expected index, computed as (step × 128 + seed + k) mod
    // 4096. For example, step 37, seed 0, k 60 gives 4796 mod 4096 = 700. Seed -1 gives 4095, and
    // step -1 gives -128 + 4096 = 3968. The INT_MAX row is computed in 64 bits, which shows that
    // lookupIndex must not overflow.
    const Case cases[] = {
        { 0, 0, 0, 0 }, { 0, 0, 60, 60 }, { 1, 0, 0, 128 }, { 5, 0, 60, 700 }, { 37, 0, 60, 700 },
        { 31, 0, 127, 4095 }, { 32, 0, 0, 0 }, { 0, -1, 0, 4095 }, { 0, 4096, 0, 0 },
        { 0, INT_MAX, 127, 126 }, { 0, INT_MIN, 0, 0 }, { 0, INT_MIN + 1, 0, 1 },
        { INT_MAX, INT_MAX, 127, (int) ((((long long) INT_MAX * 128 + INT_MAX + 127) % 4096)) },
        { -1, 0, 0, 3968 },
    };

    for (auto& c : cases)
    {
        const int index = SeededRandomTable::lookupIndex (c.step, c.seed, c.k);
        EXPECT_EQ (index, c.index) << c.step << " " << c.seed << " " << c.k;
        EXPECT_GE (index, 0);
        EXPECT_LT (index, SeededRandomTable::size);
    }

    // Seed -1 reads the last entry of its own table at step 0.
    EXPECT_NEAR (SeededRandomTable (-1).lookup (0, 0), 0.0400067f, 1e-7);
}

TEST (SeededRandomTable, ASlotRebuildsAndRestoresTables)
{
    // A default slot holds seed 0, so its first lookup equals entry 0 of the seed-0 table.
    SeededRandomTableSlot slot;
    EXPECT_EQ (slot.getSeed(), 0);
    const float first = slot.lookup (0, 0);
    EXPECT_NEAR (first, 0.5259719f, 1e-7);

    std::vector<float> seedZero;
    for (int i = 0; i < SeededRandomTable::size; ++i)
        seedZero.push_back (slot.getTable()[i]);

    slot.setSeed (5);
    EXPECT_EQ (slot.getSeed(), 5);
    EXPECT_EQ (slot.getTable().getSeed(), 5);
    EXPECT_NE (slot.lookup (0, 0), first);

    // Returning to seed 0 must rebuild exactly the same 4096 entries.
    slot.setSeed (0);
    for (int i = 0; i < SeededRandomTable::size; ++i)
        ASSERT_EQ (slot.getTable()[i], seedZero[(size_t) i]);

    // Seed 4096 reads the same indexes as seed 0, but from a table built from 4096.
    slot.setSeed (4096);
    // 4096 mod 4096 is 0, so lookup (0, 0) reads index 0, but from the table built for seed 4096.
    EXPECT_EQ (slot.lookup (0, 0), SeededRandomTable (4096)[0]);
}

TEST (NoteNumberSet, OrderedSetOfNoteNumbers)
{
    NoteNumberSet set;
    EXPECT_TRUE (set.isEmpty());
    EXPECT_EQ (set.getLowest(), -1);
    // On an empty set, getLowest gives -1 and indexOf gives 0, which is the set's size.
    EXPECT_EQ (set.indexOf (60), 0);

    for (int n : { 67, 60, 127, 0, 64, 63 })
        EXPECT_TRUE (set.insert (n));

    // insert refuses notes outside 0 to 127. It returns true for a note already present without
    // adding it again, as the size of 6 below shows.
    EXPECT_FALSE (set.insert (128));
    EXPECT_FALSE (set.insert (-1));
    EXPECT_TRUE (set.insert (60));  // already there

    EXPECT_EQ (set.size(), 6);
    EXPECT_EQ (set.getLowest(), 0);

    std::vector<int> ascending;
    // Iteration runs in ascending note order, whatever the insertion order was.
    for (int n : set)
        ascending.push_back (n);

    EXPECT_EQ (ascending, (std::vector<int> { 0, 60, 63, 64, 67, 127 }));

    // indexOf gives a note's position in ascending order. An absent note, such as 61 or an
    // out-of-range 200 or -5, gives the size (6), not an insertion position.
    const std::pair<int, int> positions[] = { { 0, 0 }, { 60, 1 }, { 63, 2 }, { 64, 3 }, { 67, 4 }, { 127, 5 }, { 61, 6 }, { 200, 6 }, { -5, 6 } };
    for (auto [note, index] : positions)
        EXPECT_EQ (set.indexOf (note), index) << note;

    EXPECT_TRUE (set.contains (63));
    EXPECT_FALSE (set.contains (62));
    // getNextAbove gives the lowest held note strictly above its argument, or -1 when there is
    // none.
    EXPECT_EQ (set.getNextAbove (-10), 0);
    EXPECT_EQ (set.getNextAbove (64), 67);
    EXPECT_EQ (set.getNextAbove (127), -1);

    set.erase (0);
    set.erase (127);
    EXPECT_EQ (set.getLowest(), 60);
    EXPECT_EQ (set.size(), 4);

    // A copy compares equal to the original and is independent of it, so clearing the original
    // leaves the copy unchanged.
    NoteNumberSet copy = set;
    EXPECT_EQ (copy, set);
    set.clear();
    EXPECT_TRUE (set.isEmpty());
    EXPECT_NE (copy, set);
}

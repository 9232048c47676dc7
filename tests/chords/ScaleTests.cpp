/*
 * Checks the scale table held by the ScaleMananger singleton and the Scale type it is built from.
 * The tests cover the names and pitch classes in menu order, how interval text becomes pitch
 * classes, exact-name lookup, key-relative pitch tests that wrap out-of-range input, copying, and
 * single construction under concurrent first use. Pitch classes are read through the 12 flags of
 * pitchClasses, where index 0 is the root.
 */
#include "chords/Scale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    // Lists the indices of the set flags in rising order, so a scale can be compared with a plain
    // interval list.
    std::vector<int> setPitchClasses (const Scale& scale)
    {
        std::vector<int> result;

        for (int i = 0; i < 12; ++i)
            if (scale.pitchClasses[(size_t) i])
                result.push_back (i);

        return result;
    }
}

TEST (Scales, TableHoldsTheNamedScalesInMenuOrder)
{
    // Pitch classes are semitones above the root. Natural Minor and Aeolian hold the same set
    // under two names, and findScale still tells them apart by index.
    const std::pair<const char*, std::vector<int>> expected[] = {
        { "Major/Ionian",          { 0, 2, 4, 5, 7, 9, 11 } },
        { "Natural Minor",         { 0, 2, 3, 5, 7, 8, 10 } },
        { "Harmonic Minor",        { 0, 2, 3, 5, 7, 8, 11 } },
        { "Melodic Minor",         { 0, 2, 3, 5, 7, 9, 11 } },
        { "Pentatonic",            { 0, 2, 4, 7, 9 } },
        { "Minor Pentatonic",      { 0, 3, 5, 7, 10 } },
        { "Blues",                 { 0, 3, 5, 6, 7, 10 } },
        { "Dorian",                { 0, 2, 3, 5, 7, 9, 10 } },
        { "Phrygian",              { 0, 1, 3, 5, 7, 8, 10 } },
        { "Lydian",                { 0, 2, 4, 6, 7, 9, 11 } },
        { "Mixolydian",            { 0, 2, 4, 5, 7, 9, 10 } },
        { "Aeolian",               { 0, 2, 3, 5, 7, 8, 10 } },
        { "Locrian",               { 0, 1, 3, 5, 6, 8, 10 } },
        { "Wholetone",             { 0, 2, 4, 6, 8, 10 } },
        { "Diminished",            { 0, 1, 3, 4, 6, 7, 9, 10 } },
        { "Whole-half Diminished", { 0, 2, 3, 5, 6, 8, 9, 11 } },
        { "Root",                  { 0 } },
        { "Perfect 5th",           { 0, 7 } },
        { "Tritone",               { 0, 6 } },
        { "Major Triad",           { 0, 4, 7 } },
        { "Minor Triad",           { 0, 3, 7 } },
    };

    auto& scales = ScaleMananger::getInstance().scales;
    ASSERT_EQ (scales.size(), std::size (expected));

    for (size_t i = 0; i < scales.size(); ++i)
    {
        EXPECT_EQ (scales[i].name, expected[i].first) << i;
        // Every entry has its root flag set, including the single-note "Root".
        EXPECT_TRUE (scales[i].pitchClasses[0]) << i;
        EXPECT_EQ (setPitchClasses (scales[i]), expected[i].second) << expected[i].first;
    }

    // Both calls give the same address, so one table is built and shared.
    EXPECT_EQ (&ScaleMananger::getInstance(), &ScaleMananger::getInstance());
}

TEST (Scales, IntervalTextReadsUpToTheLastComma)
{
    // Each text lists step sizes. Pitch classes are running sums starting at 0, and a value counts
    // only once a comma follows it. For "2,,3," the sums are 0, then 0 + 2 = 2, then 2 again for
    // the empty token, then 2 + 3 = 5. For "5,9,1," the second sum, 14, reaches the octave and
    // reading stops before the 1.
    const std::pair<const char*, std::vector<int>> cases[] = {
        { "3,4", { 0, 3 } },               // the last value has no comma after it
        { "12", { 0 } },
        { "", { 0 } },
        { "7", { 0 } },
        { "2,,3,", { 0, 2, 5 } },          // an empty token counts 0
        { "4x,3", { 0, 4 } },              // leading digits only
        { "5,9,1,", { 0, 5 } },            // reading stops at the octave
        { "99999999999999,1,", { 0 } },    // no overflow, past the octave at once
    };

    for (auto& [text, pitches] : cases)
    {
        const Scale scale ("s", text);
        EXPECT_EQ (setPitchClasses (scale), pitches) << text;
    }
}

TEST (Scales, FindScaleMatchesExactNamesOnly)
{
    auto& manager = ScaleMananger::getInstance();
    auto& scales = manager.scales;

    // Lookup returns a pointer into the table itself, so these indices must match the menu order
    // above. Aeolian resolves to 11, not to the identical Natural Minor at 1.
    EXPECT_EQ (manager.findScale ("Major/Ionian"), &scales[0]);
    EXPECT_EQ (manager.findScale ("Natural Minor"), &scales[1]);
    EXPECT_EQ (manager.findScale ("Aeolian"), &scales[11]);
    EXPECT_EQ (manager.findScale ("Minor Triad"), &scales[20]);

    // Case, surrounding spaces and prefixes all miss, because the match is exact; a miss gives
    // nullptr.
    for (auto* nearMiss : { "major/ionian", "Major/Ionian ", " Major/Ionian", "Major", "", "Perfect 5" })
        EXPECT_EQ (manager.findScale (nearMiss), nullptr) << nearMiss;
}

TEST (Scales, ContainsPitchOnAKey)
{
    auto& manager = ScaleMananger::getInstance();
    const auto& major = *manager.findScale ("Major/Ionian");
    const auto& root = *manager.findScale ("Root");
    const auto& fifth = *manager.findScale ("Perfect 5th");
    const auto& tritone = *manager.findScale ("Tritone");

    struct Case { const Scale& scale; int note, key; bool expected; };
    // containsPitch tests whether the note's interval above the key is in the scale. For major on
    // key 1, note 60 is (60 - 1) mod 12 = 11 above, the seventh, so true; note 62 is 1 above, so
    // false. For key 11, note 0 is (0 - 11) mod 12 = 1 above, so false.
    const Case cases[] = {
        { major, 61, 1, true },      // C sharp in C sharp major
        { major, 60, 1, true },      // C is B sharp, the seventh of C sharp major
        { major, 62, 1, false },     // D is not in C sharp major
        { major, 60, 0, true },
        { major, 66, 1, true },      // F sharp, the fourth of C sharp
        { major, 62, 2, true },
        { major, 63, 2, false },
        { major, 11, 0, true },
        { major, 0, 11, false },     // C is the minor second of B
        { major, 127, 0, true },     // G
        { root, 72, 0, true },
        { root, 73, 0, false },
        { root, 73, 1, true },
        { fifth, 67, 0, true },
        { fifth, 66, 0, false },
        { fifth, 2, 7, true },       // D is the fifth of G
        { tritone, 66, 0, true },
        { tritone, 67, 0, false },
    };

    for (auto& c : cases)
        EXPECT_EQ (c.scale.containsPitch (c.note, c.key), c.expected)
            << c.scale.name << " note " << c.note << " key " << c.key;
}

TEST (Scales, ContainsPitchStaysInsideTheTableForAnyNoteOrKey)
{
    const auto& major = ScaleMananger::getInstance().scales[0];

    // Keys and notes outside their ranges wrap like pitch classes instead of reading past the flags.
    EXPECT_EQ (major.containsPitch (61, 13), major.containsPitch (61, 1));
    EXPECT_EQ (major.containsPitch (60, -12), major.containsPitch (60, 0));
    EXPECT_EQ (major.containsPitch (-1, 0), major.containsPitch (11, 0));
    // Each argument is reduced on its own: 200 is pitch class 8 and 40 is key 4.
    EXPECT_EQ (major.containsPitch (200, 40), major.containsPitch (200 % 12, 40 % 12));
}

TEST (Scales, CopiesAreIndependentOfTheTable)
{
    const Scale& original = *ScaleMananger::getInstance().findScale ("Blues");
    // A copy takes the name and all 12 flags, and changing the copy must leave the table entry
    // intact.
    Scale copy (original);
    EXPECT_EQ (copy.name, "Blues");
    EXPECT_EQ (copy.pitchClasses, original.pitchClasses);

    copy.pitchClasses[1] = true;
    copy.name = "changed";
    EXPECT_FALSE (original.pitchClasses[1]);
    EXPECT_EQ (original.name, "Blues");

    // Assigning onto a scale built from empty text, which holds the root only, replaces both its
    // name and its flags.
    Scale assigned ("other", "");
    assigned = original;
    EXPECT_EQ (assigned.name, "Blues");
    EXPECT_EQ (assigned.pitchClasses, original.pitchClasses);
}

TEST (Scales, FirstUseFromSeveralThreadsBuildsOneTable)
{
    // Threads spin until go is set, so their first getInstance calls land close together. Each
    // writes only its own slot of seen, and join makes those writes visible to the checks.
    std::atomic<bool> go { false };
    std::vector<const ScaleMananger*> seen (8, nullptr);
    std::vector<std::thread> threads;

    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&go, &seen, i]
        {
            while (! go.load())
                std::this_thread::yield();

            seen[i] = &ScaleMananger::getInstance();
        });

    go = true;

    for (auto& t : threads)
        t.join();

    for (auto* manager : seen)
    {
        EXPECT_EQ (manager, &ScaleMananger::getInstance());
        // 21 is the size of the named table, so every thread got it fully built.
        EXPECT_EQ (manager->scales.size(), 21u);
    }
}

/*
 * Checks the chord database singleton. The tests cover the totals and the suffix list read from
 * the embedded text, the limits on fingerings per root, and the pitches and enharmonic sharing of
 * looked-up fingerings. They also check the empty results for unknown roots, suffixes or
 * positions, how text in other layouts is handled, and that concurrent first calls to getInstance
 * return one object. Most tests read the shared instance, while one builds private databases from
 * literal text through the String constructor.
 */
#include "chords/GuitarChordDatabase.h"
#include "core/Globals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
// Turns a fingering list into one note vector per chord so gtest can compare and print it. A null
// list, which findFingerings returns for a missing suffix, gives an empty result instead of being
// dereferenced.
std::vector<std::vector<int>> notesOf (const GuitarChordDatabase::Fingerings* fingerings)
{
    std::vector<std::vector<int>> result;
    if (fingerings != nullptr)
        for (const auto& chord : *fingerings)
            result.push_back (chord.getNotes());
    return result;
}
}

TEST (GuitarChordDatabase, EmbeddedFileFigures)
{
    // The byte count pins the embedded text, so any change to it fails this check as well as the
    // totals below.
    EXPECT_EQ (GuitarChordDatabase::getEmbeddedText().getNumBytesAsUTF8(), (size_t) 246033);

    const auto& db = GuitarChordDatabase::getInstance();
    // These are counts reported after reading the text. The thread test repeats the fingering
    // total as evidence that the instance it got was fully read.
    EXPECT_EQ (db.getNumEntriesRead(), 552);
    EXPECT_EQ (db.getNumFingeringsRead(), 2141);

    const juce::StringArray expected {
        "M", "m", "dim", "dim7", "sus2", "sus4", "sus2sus4", "7sus4", "alt", "aug", "5", "6", "69", "7", "7b5",
        "aug7", "9", "9b5", "aug9", "7b9", "7#9", "11", "9#11", "13", "M7", "M7b5", "M7#5", "M9", "M11", "M13",
        "m6", "m7", "m7b5", "m9", "m69", "m11", "mM7", "mM7b5", "mM9", "mM11", "add9", "madd9", "/C#", "/E", "/F",
        "/F#", "/G", "/G#", "m/C", "m/E", "m/F", "m/F#", "m/G", "m/G#", "7/G", "/A", "/Bb", "/B", "/C", "m/B",
        "m/C#", "/D", "m/D", "/D#", "m/D#"
    };
    // The whole list is compared, so its order matters: it is not alphabetical, and slash suffixes
    // sit among the others.
    EXPECT_EQ (db.getSuffixes(), expected);
}

TEST (GuitarChordDatabase, EveryRootHasMajorAndAtMostFiveFingerings)
{
    const auto& db = GuitarChordDatabase::getInstance();

    // chordRootNames holds every root the view offers, enharmonic spellings such as "Cb" and "B#"
    // included, so each one must resolve to a suffix map.
    for (const auto& root : chordRootNames)
    {
        const auto* suffixes = db.findRoot (root);
        ASSERT_NE (suffixes, nullptr) << root;
        EXPECT_TRUE (db.hasSuffix (root, "M")) << root;

        // Every suffix under a root keeps two to five fingerings, which matches the five position
        // cells of GuitarChordView.
        for (const auto& [suffix, fingerings] : *suffixes)
        {
            EXPECT_GE (fingerings.size(), 2u) << root << " " << suffix;
            EXPECT_LE (fingerings.size(), 5u) << root << " " << suffix;
        }
    }

    EXPECT_EQ (db.findRoot ("E")->size(), 58u) << "the root with the most suffixes: nine rows of buttons";
}

TEST (GuitarChordDatabase, FingeringsAndAliases)
{
    const auto& db = GuitarChordDatabase::getInstance();

    // C major's four fingerings come back in stored order, so this comparison also fixes their
    // sequence.
    EXPECT_EQ (notesOf (db.findFingerings ("C", "M")),
               (std::vector<std::vector<int>> { { 48, 52, 55, 60, 64 }, { 48, 55, 60, 64, 67 }, { 55, 60, 64, 72 },
                                                { 48, 55, 60, 64, 67, 72 } }));

    // Enharmonic roots share the fingerings, at the same pitches.
    EXPECT_EQ (*db.findRoot ("Cb"), *db.findRoot ("B"));
    EXPECT_EQ (*db.findRoot ("B#"), *db.findRoot ("C"));
    EXPECT_EQ (*db.findRoot ("G#"), *db.findRoot ("Ab"));
    EXPECT_EQ (*db.findRoot ("Gb"), *db.findRoot ("F#"));

    // Stored order, not sorted.
    EXPECT_EQ (db.getChord ("A", "sus2", 3).getNotes(), (std::vector<int> { 45, 59, 64, 59, 64 }));

    // "maj7" reads "M7", "mmaj7" reads "mM7".
    EXPECT_TRUE (db.hasSuffix ("C", "M7"));
    EXPECT_TRUE (db.hasSuffix ("C", "mM7"));
    // B has no "/E" entry, and the view tests rely on that to force the fallback to "M".
    EXPECT_FALSE (db.hasSuffix ("B", "/E"));
}

TEST (GuitarChordDatabase, MissingRootSuffixOrPositionGivesAnEmptyChord)
{
    const auto& db = GuitarChordDatabase::getInstance();

    EXPECT_TRUE (db.getChord ("H", "M", 0).notes.empty());
    EXPECT_TRUE (db.getChord ("C", "nonsense", 0).notes.empty());
    // Position 4 is one past the last of C major's four fingerings (0..3), and -1 is below the
    // first, so both give a chord with no notes.
    EXPECT_TRUE (db.getChord ("C", "M", 4).notes.empty());
    EXPECT_TRUE (db.getChord ("C", "M", -1).notes.empty());
    EXPECT_EQ (db.getNumFingerings ("B", "/E"), 0);
    // An empty suffix is not read as "M": the lookup fails and gives null.
    EXPECT_EQ (db.findFingerings ("C", ""), nullptr);
}

TEST (GuitarChordDatabase, TextOfAnotherLayoutGivesNothingToFind)
{
    // Each text fails at a different depth: empty, not JSON, a top-level array, a non-object under
    // "chords", and an entry list holding a number and a non-string suffix. None may throw, and
    // all leave C major empty.
    for (const char* text : { "", "not json", "[1, 2]", "{\"chords\": 3}", "{\"chords\": {\"C\": [1, {\"suffix\": 2}]}}" })
    {
        GuitarChordDatabase db { juce::String (text) };
        EXPECT_EQ (db.getNumFingerings ("C", "M"), 0) << text;
        EXPECT_TRUE (db.getChord ("C", "M", 0).notes.empty()) << text;
    }

    GuitarChordDatabase small { juce::String (R"({"chords": {"C": [{"suffix": "major", "positions": [{"midi": [1, 2]}, {"midi": "x"}]}]}})") };
    // "major" is stored as "M", and the position whose "midi" is not an array still counts, so
    // there are two fingerings and the second has no notes. The B# lookup shows that enharmonic
    // sharing also applies to text read this way.
    EXPECT_EQ (small.getNumFingerings ("B#", "M"), 2);
    EXPECT_EQ (small.getChord ("C", "M", 0).notes, (std::vector<int> { 1, 2 }));
    EXPECT_TRUE (small.getChord ("C", "M", 1).notes.empty());
    EXPECT_EQ (small.findRoot ("D"), nullptr);
}

TEST (GuitarChordDatabase, FirstUseFromManyThreadsBuildsOneDatabase)
{
    // Eight threads race the first getInstance call. Each writes only its own slot of seen, so no
    // lock is needed, and join orders those writes before the checks.
    std::vector<const GuitarChordDatabase*> seen (8, nullptr);
    std::vector<std::thread> threads;

    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = &GuitarChordDatabase::getInstance(); });

    for (auto& t : threads)
        t.join();

    EXPECT_TRUE (std::all_of (seen.begin(), seen.end(), [&] (auto* p) { return p == seen.front(); }));
    EXPECT_EQ (seen.front()->getNumFingeringsRead(), 2141);
}

/*
 * Checks how a Song lays out pattern instances end to end. It covers start times, lookup by
 * position with and without looping, moving, inserting, duplicating and removing instances, and
 * selection. It also covers the document's modified flag, song listeners, the XML round trip, and
 * the loop flag switching while the engine processes blocks on another thread. The SongTest
 * fixture owns a document and three patterns: A of 8 beats, B of 4 and C of 8. Tests build songs
 * with append and read them back as text with order().
 */
#include "core/TrevantDocument.h"
#include "core/files/XmlText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <stdexcept>

namespace
{
// Each test gets a fresh fixture, so the song starts with no instances, which the start times 0, 8
// and 12 of the first test rely on.
class SongTest : public ::testing::Test
{
protected:
    // Each pattern is bound to the fixture's document and has the given length in beats, so its
    // length sets where the next instance starts.
    std::shared_ptr<Pattern> pattern (const juce::String& name, int beats)
    {
        return std::make_shared<Pattern> (&document, name, beats);
    }

    // Inserting at getNumInstances() places the pattern after every existing instance, and
    // insertInstance leaves only the new instance selected.
    void append (const std::shared_ptr<Pattern>& p) { song().insertInstance (song().getNumInstances(), p); }

    Song& song() { return document.getSong(); }

    // Pattern names in song order, with a '*' on selected instances.
    juce::String order()
    {
        juce::StringArray names;
        for (auto& i : song().getInstances())
            names.add (i.pattern->getName() + (i.selected ? "*" : ""));
        return names.joinIntoString (" ");
    }

    // The document must be declared before the patterns: their initialisers pass &document to
    // pattern(), and members are built in declaration order.
    TrevantDocument document;
    std::shared_ptr<Pattern> a = pattern ("A", 8), b = pattern ("B", 4), c = pattern ("C", 8);
};

// Counts every notification, so tests can check that a call notified exactly once, or not at all.
struct CountingSongListener : SongInfoUpdateListener
{
    void songInfoUpdated() override { ++calls; }
    int calls = 0;
};

TEST_F (SongTest, StartsFollowThePatternLengths)
{
    append (a);
    append (b);
    append (c);

    std::vector<double> starts;
    for (auto& i : song().getInstances())
        starts.push_back (i.start);
    EXPECT_EQ (starts, (std::vector<double> { 0.0, 8.0, 12.0 }));
    EXPECT_DOUBLE_EQ (song().getTotalLength(), 20.0);

    // With looping on, 21 wraps to 1, which lies inside A (0 to 8) at offset 1. Likewise -1 wraps
    // to 19, which lies inside C (12 to 20) at offset 7.
    double offset = -1.0;
    EXPECT_EQ (song().getInstanceAt (21.0, &offset)->pattern, a);
    EXPECT_DOUBLE_EQ (offset, 1.0);
    EXPECT_EQ (song().getInstanceAt (-1.0, &offset)->pattern, c);
    EXPECT_DOUBLE_EQ (offset, 7.0);
    EXPECT_EQ (song().getInstanceAt (9.5, &offset)->pattern, b);
    EXPECT_DOUBLE_EQ (offset, 1.5);

    // With looping off, a position past the end finds nothing, yet -1 still maps into C at offset
    // 7, and wrapPosition returns its argument unchanged.
    song().loop = false;
    EXPECT_EQ (song().getInstanceAt (21.0), nullptr);
    EXPECT_EQ (song().getInstanceAt (-1.0, &offset)->pattern, c);
    EXPECT_DOUBLE_EQ (song().wrapPosition (21.0), 21.0);
    song().loop = true;
    EXPECT_DOUBLE_EQ (song().wrapPosition (21.0), 1.0);
}

// The zero-beat pattern starts at 8, the same place as B, and lookup at 8 must pass over it to B.
// A at 7.9 shows that the boundary belongs to the later instance.
TEST_F (SongTest, AnEmptyPatternIsNeverFoundByPosition)
{
    append (a);
    append (pattern ("Empty", 0));
    append (b);

    double offset = 0.0;
    EXPECT_EQ (song().getInstanceAt (8.0, &offset)->pattern, b);
    EXPECT_EQ (song().getInstanceAt (7.9)->pattern, a);
}

TEST_F (SongTest, EmptySongPositionLookup)
{
    song().clear();
    // clear() leaves loop on (as a later test shows), and in that state a lookup in an empty song
    // throws, while with loop off it returns nullptr.
    EXPECT_THROW (song().getInstanceAt (0.0), std::runtime_error);
    song().loop = false;
    EXPECT_EQ (song().getInstanceAt (0.0), nullptr);
}

TEST_F (SongTest, MovingInstances)
{
    // insert is the index the instance is moved before, and source is the index of the instance to
    // move. Moving onto itself or just after itself, a source past the end and a negative source
    // all return false and leave A B C.
    struct Case { int insert, source; bool moved; const char* result; };
    const Case cases[] = {
        { 1, 1, false, "A B C" }, { 2, 1, false, "A B C" }, { 0, 2, true, "C A B" },
        { 3, 0, true, "B C A" }, { 5, 0, false, "A B C" }, { 0, -1, false, "A B C" },
    };

    for (auto& test : cases)
    {
        song().clear();
        append (a);
        append (b);
        append (c);
        // append leaves the last instance selected; clearing every flag keeps '*' out of order(),
        // so the expected strings show that moveInstance selects nothing.
        for (auto& i : song().getInstances())
            const_cast<PatternInstance&> (i).selected = false;

        EXPECT_EQ (song().moveInstance (test.insert, test.source), test.moved) << test.insert << "," << test.source;
        EXPECT_EQ (order(), test.result) << test.insert << "," << test.source;
    }

    // The last case left A B C, and moving A to the end gives B C A. A then starts after B's 4
    // beats and C's 8, at 12.
    song().moveInstance (3, 0);     // B C A: the starts follow the new order
    EXPECT_DOUBLE_EQ (song().getInstances().back().start, 12.0);
}

TEST_F (SongTest, InsertingSelectsOnlyTheNewInstance)
{
    append (a);
    append (b);
    // Inserting C at index 1 deselects B, which append had selected, so only the new C carries
    // '*'.
    song().insertInstance (1, c);
    EXPECT_EQ (order(), "A C* B");
    song().insertInstance (song().getNumInstances(), a);
    EXPECT_EQ (order(), "A C B A*");
}

TEST_F (SongTest, DuplicatingMovesTheSelectionToTheCopies)
{
    append (a);
    append (b);
    append (c);
    auto it = song().getInstances().begin();
    const_cast<PatternInstance&> (*it).selected = true;
    const_cast<PatternInstance&> (*std::next (it)).selected = true;
    const_cast<PatternInstance&> (*std::next (it, 2)).selected = false;

    // Each selected instance gets a copy right after it, and the selection moves from the original
    // to the copy. C was not selected, so it stays single.
    song().duplicateSelectedInstances();
    EXPECT_EQ (order(), "A A* B B* C");

    // The two A instances share a pattern but not an instanceUuid: all five ids must differ.
    std::set<juce::String> uuids;
    for (auto& i : song().getInstances())
        uuids.insert (i.instanceUuid);
    EXPECT_EQ (uuids.size(), 5u);
}

TEST_F (SongTest, RemovingInstances)
{
    append (a);
    append (b);
    append (a);
    EXPECT_TRUE (song().containsPattern (a->getUuid()));

    // Every instance of A goes, not just the first, so containsPattern turns false.
    song().removeInstancesOfPattern (a->getUuid());
    EXPECT_EQ (order(), "B");
    EXPECT_FALSE (song().containsPattern (a->getUuid()));

    append (c);
    // The appended C is the only selected instance, so removing the selection leaves B alone, with
    // a total length of B's 4 beats.
    song().removeSelectedInstances();
    EXPECT_EQ (order(), "B");
    EXPECT_DOUBLE_EQ (song().getTotalLength(), 4.0);
}

TEST_F (SongTest, EditsMarkTheDocumentChangedButClearDoesNot)
{
    ASSERT_FALSE (document.isModified());
    // Neither clear() nor selecting an unknown uuid counts as an edit.
    song().clear();
    song().selectInstance ("nothing");
    EXPECT_FALSE (document.isModified());

    song().loop = false;
    // clear() also puts loop back to true without marking the document.
    song().clear();
    EXPECT_TRUE (song().loop);
    EXPECT_FALSE (document.isModified());

    append (a);
    EXPECT_TRUE (document.isModified());
}

TEST_F (SongTest, ListenersHearChangesAndSelection)
{
    CountingSongListener listener;
    song().addSongInfoListener (&listener);
    append (a);
    EXPECT_GE (listener.calls, 1);

    const int before = listener.calls;
    // Selecting a known instance notifies once more, while selecting an unknown uuid notifies
    // nobody.
    song().selectInstance (song().getInstances().front().instanceUuid);
    EXPECT_EQ (listener.calls, before + 1);
    song().selectInstance ("unknown");
    EXPECT_EQ (listener.calls, before + 1);

    // After removal the listener hears nothing of later appends.
    song().removeSongInfoListener (&listener);
    append (b);
    EXPECT_EQ (listener.calls, before + 1);
}

TEST_F (SongTest, XmlRoundTripAndDefaults)
{
    // The document must know the patterns the song names.
    auto element = XmlText::parse (R"(<Song><PatternInstance patternUuid="x" instanceUuid="i1"/></Song>)");
    // The only instance names pattern "x", which the document lacks, so restoring skips it and
    // findUnknownPatterns reports it.
    song().restoreFromXml (document, *element);
    EXPECT_EQ (song().getNumInstances(), 0);
    EXPECT_EQ (Song::findUnknownPatterns (document, *element), juce::StringArray ("x"));

    auto current = document.getCurrentPattern();
    // The second child's tag is not PatternInstance yet is still read as an instance. With no loop
    // attribute, loop defaults to true, and a missing selected attribute reads as false.
    element = XmlText::parse ("<Song><PatternInstance patternUuid=\"" + current->getUuid() + "\" instanceUuid=\"i1\"/>"
                              "<Other patternUuid=\"" + current->getUuid() + "\" instanceUuid=\"i2\" selected=\"1\"/></Song>");
    song().restoreFromXml (document, *element);
    EXPECT_TRUE (song().loop);
    ASSERT_EQ (song().getNumInstances(), 2);
    EXPECT_FALSE (song().getInstances().front().selected);
    EXPECT_TRUE (song().getInstances().back().selected);
    EXPECT_EQ (song().getInstances().back().instanceUuid, "i2");
    // The second instance starts where the first one, the current pattern, ends.
    EXPECT_DOUBLE_EQ (song().getInstances().back().start, (double) current->getNumBeats());
    EXPECT_TRUE (Song::findUnknownPatterns (document, *element).isEmpty());

    // Writing with loop off shows it as "0", and every instance writes its three attributes in a
    // fixed order, with selected present even when false.
    song().loop = false;
    const auto written = XmlText::toText (*song().createXml());
    auto reread = XmlText::parse (written);
    EXPECT_EQ (reread->getStringAttribute ("loop"), "0");
    auto* first = reread->getChildElement (0);
    EXPECT_EQ (first->getTagName(), "PatternInstance");
    EXPECT_EQ (first->getAttributeName (0), "patternUuid");
    EXPECT_EQ (first->getAttributeName (1), "instanceUuid");
    EXPECT_EQ (first->getAttributeName (2), "selected");
    EXPECT_EQ (first->getStringAttribute ("selected"), "0");

    // Reading back the written text and writing it again gives the same text, byte for byte.
    song().restoreFromXml (document, *XmlText::parse (written));
    EXPECT_EQ (XmlText::toText (*song().createXml()), written);
}

// A listener may leave the list while it is told, and may make others leave: every listener
// still in the list is told once, none is skipped.
TEST_F (SongTest, ListenersLeavingDuringANotificationMakeNoOtherMissIt)
{
    // During its notification, it removes every listener in toRemove, itself included if listed.
    struct Leaving : SongInfoUpdateListener
    {
        void songInfoUpdated() override
        {
            ++calls;
            for (auto* l : toRemove)
                owner->removeSongInfoListener (l);
        }

        Song* owner = nullptr;
        std::vector<SongInfoUpdateListener*> toRemove;
        int calls = 0;
    };

    Leaving first, second;
    CountingSongListener third, fourth;
    first.owner = second.owner = &song();
    // first leaves during its own call. second leaves and also removes fourth before fourth's
    // turn, so fourth hears nothing while third, between them, is still told.
    first.toRemove = { &first };            // leaves itself
    second.toRemove = { &second, &fourth }; // leaves and takes a later one with it

    song().addSongInfoListener (&first);
    song().addSongInfoListener (&second);
    song().addSongInfoListener (&third);
    song().addSongInfoListener (&fourth);

    song().notifySongListeners();
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 1);
    EXPECT_EQ (third.calls, 1);
    EXPECT_EQ (fourth.calls, 0);

    // Only third remains for the second notification.
    song().notifySongListeners();
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (third.calls, 2);
    // third is removed so the song keeps no pointer to a local listener once the test ends.
    song().removeSongInfoListener (&third);
}

// The engine reads the loop flag at every block while the message thread switches it: the
// thread check runs this with both at once.
TEST_F (SongTest, LoopSwitchesWhileTheEngineRuns)
{
    // The engine plays the song rather than a single pattern, with one instance to play, at 48 kHz
    // in 480-sample blocks.
    document.prepareToPlay (48000.0, 480);
    document.patternMode.store (false);
    append (a);
    document.playing.store (runningOnOwnClock);

    std::atomic<bool> done { false };
    // Runs processBlock back to back with an empty audio buffer until the message thread sets
    // done, so the loop switches overlap block processing.
    std::thread engine ([&]
    {
        juce::AudioBuffer<float> audio;
        MidiOutputPairs pairs;
        while (! done.load())
        {
            pairs.clear();
            document.processBlock (audio, {}, pairs);
        }
    });

    // The last pass has i = 1999, which is odd, so loop ends false.
    for (int i = 0; i < 2000; ++i)
        song().setLoop (i % 2 == 0);

    done.store (true);
    // The engine thread is joined before the check, so no block runs while loop is read.
    engine.join();
    EXPECT_FALSE (song().loop);
}
}

/*
 * Tests the document's pattern list: adding, removing, duplicating, inserting from XML, moving,
 * lookups by uuid, and the undo steps that PatternListCommands and the list actions record. Each
 * test first builds named patterns with makePatterns, which clears the undo history and the
 * modified flag, so later checks of isModified and getNumActions see only the test's own edits. A
 * RecordingDocListener is made just before the call under test, so its calls hold that call's
 * notices in the order they came. The last test checks that events queued for a pattern's track
 * leave with the pattern, but only once the song no longer plays it.
 */
#include "TrackTestSupport.h"

#include "core/Globals.h"
#include "core/model/PatternListActions.h"
#include "core/model/PatternListCommands.h"
#include "support/FakeMidiOutput.h"

using namespace TrackTest;

namespace
{
// A fresh document whose pattern list is rebuilt by each test.
class PatternList : public ::testing::Test
{
protected:
    // A new document must start unmodified; otherwise every isModified check below would pass or
    // fail regardless of the edits made.
    void SetUp() override { ASSERT_FALSE (document.isModified()); }

    // Names in the document's own order, for comparing the whole list at once.
    juce::StringArray names() const
    {
        juce::StringArray result;
        for (auto& p : document.getPatterns())
            result.add (p->getName());
        return result;
    }

    // The first pattern with that name wins, and an empty string comes back when none has it.
    juce::String uuidOf (const juce::String& name) const
    {
        for (auto& p : document.getPatterns())
            if (p->getName() == name)
                return p->getUuid();
        return {};
    }

    // Patterns named A, B, C ... in that order (the new song's pattern becomes A), not modified.
    void makePatterns (std::initializer_list<const char*> patternNames)
    {
        // At least one name is needed: the first renames the pattern the new document already
        // holds, and only the rest are added.
        auto it = patternNames.begin();
        document.getPatterns().front()->setName (*it++);

        for (; it != patternNames.end(); ++it)
            document.addNewPattern()->setName (*it);

        // Adding patterns is recorded and marks the document modified, so both are reset to let
        // each test count from zero.
        document.getActionManager().clear();
        clearModified();
    }

    void clearModified()
    {
        // Saving is what clears the modified flag; the file is only a means to that and is deleted
        // at once.
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("pattern-list.sng");
        ASSERT_TRUE (document.saveToFile (file, false));
        file.deleteFile();
        // Delivers the notices the setup edits posted now, so they do not reach a listener made
        // afterwards.
        pumpMessages();
    }

    // The song as writeSong serialises it, so an undo can be checked against the whole earlier
    // state in one comparison.
    juce::String songText()
    {
        juce::MemoryOutputStream out;
        document.writeSong (out);
        return out.toString();
    }

    TrevantDocument document;
};

TEST_F (PatternList, ANewPatternIsNamedAfterTheCountAndHoldsAStarterTrack)
{
    makePatterns ({ "Pattern1", "Pattern2", "Pattern3" });
    // Leaves two patterns, one of them named Pattern3, to show that the next name comes from the
    // count.
    document.removePattern (uuidOf ("Pattern2"), false);
    // Clears the flag the removal set, so the check at 576 shows that the addition alone marks the
    // document.
    clearModified();

    RecordingDocListener listener (document);
    // With two patterns left, the new one is named Pattern3 (count 2 plus 1), although Pattern3 is
    // already there.
    auto* added = document.addNewPattern();

    // The count decides, not the names already there.
    EXPECT_EQ (names(), list ({ "Pattern1", "Pattern3", "Pattern3" }));
    EXPECT_EQ (document.getCurrentPattern().get(), added);
    EXPECT_EQ (added->getNumBeats(), 8);
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (listener.calls, (std::vector<int> { DocInfoFlag::currentPattern, DocInfoFlag::patternList }));

    ASSERT_EQ (added->getTracks().size(), 1u);
    auto& track = *added->getTracks().front();
    EXPECT_EQ (track.getName(), "Track1");
    EXPECT_TRUE (track.isSelected());
    EXPECT_EQ (track.getRec(), 0);
    EXPECT_EQ (added->lastSelectedTrack, track.getUuid());
    // The starter track holds key 36 on steps 0, 8, 16 and 24, each 120 ticks long at the
    // document's default velocity.
    EXPECT_EQ (presentNotes (track), (std::vector<std::pair<int, int>> { { 0, 36 }, { 8, 36 }, { 16, 36 }, { 24, 36 } }));
    EXPECT_FLOAT_EQ (track.getNoteEvent (8, 36).velocity, document.defaultVelocity);
    EXPECT_EQ (track.getNoteEvent (8, 36).durationTick, 120);
}

TEST_F (PatternList, LookupsByUuid)
{
    makePatterns ({ "A", "B", "C" });

    // An unknown uuid gives -1 from indexOfPattern and nullptr from findPatternSharedByUuid.
    EXPECT_EQ (document.indexOfPattern (uuidOf ("C")), 2);
    EXPECT_EQ (document.indexOfPattern ("nothing"), -1);
    EXPECT_EQ (document.findPatternSharedByUuid (uuidOf ("B"))->getName(), "B");
    EXPECT_EQ (document.findPatternSharedByUuid ("nothing"), nullptr);
}

TEST_F (PatternList, RemovingPicksTheNeighbourAsCurrentAndReturnsTheFollower)
{
    makePatterns ({ "A", "B", "C" });
    const auto c = uuidOf ("C");

    // The last one, current: the one before it takes over.
    document.setCurrentPattern (document.findPatternByUuid (c));
    RecordingDocListener listener (document);
    // The value returned is the uuid of the pattern that followed the removed one, or "end" when
    // the removed one was last.
    EXPECT_EQ (document.removePattern (c, false), "end");
    EXPECT_EQ (names(), list ({ "A", "B" }));
    EXPECT_EQ (document.getCurrentPattern()->getName(), "B");
    EXPECT_EQ (listener.calls, (std::vector<int> { DocInfoFlag::currentPattern, DocInfoFlag::patternList }));
    EXPECT_TRUE (document.isModified());

    // A current one with a follower: the follower takes over.
    document.setCurrentPattern (document.findPatternByUuid (uuidOf ("A")));
    EXPECT_EQ (document.removePattern (uuidOf ("A"), false), uuidOf ("B"));
    EXPECT_EQ (document.getCurrentPattern()->getName(), "B");

    // The only pattern stays, and nobody hears of it.
    listener.calls.clear();
    // The only pattern is refused: the list stays, the empty string comes back and no notice is
    // sent.
    EXPECT_EQ (document.removePattern (uuidOf ("B"), false), "");
    EXPECT_EQ (names(), list ({ "B" }));
    EXPECT_TRUE (listener.calls.empty());
}

TEST_F (PatternList, RemovingAnUnknownUuidStillCountsAsAnEdit)
{
    makePatterns ({ "A", "B" });
    RecordingDocListener listener (document);

    // The tests here show notices heard at once after a removal with false, and only after
    // pumpMessages with true.
    EXPECT_EQ (document.removePattern ("nothing", true), "end");
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (names(), list ({ "A", "B" }));

    // Posted: nothing yet, then the list change (and the modified state).
    EXPECT_TRUE (listener.calls.empty());
    pumpMessages();
    EXPECT_NE (std::find (listener.calls.begin(), listener.calls.end(), (int) DocInfoFlag::patternList), listener.calls.end());
}

TEST_F (PatternList, DuplicatingCopiesTracksButNotThePatternUuid)
{
    makePatterns ({ "A", "B" });
    auto a = document.findPatternByUuid (uuidOf ("A"));
    a->getTracks().front()->setSolo (1);

    // An unknown uuid gives nullptr and an empty follower, and the document stays unmodified.
    auto [none, noneFollowing] = document.duplicatePattern ("nothing");
    EXPECT_EQ (none, nullptr);
    EXPECT_EQ (noneFollowing, "");
    EXPECT_FALSE (document.isModified());

    RecordingDocListener listener (document);
    // The copy is inserted just after its source, so the follower returned is B, the pattern after
    // the copy.
    auto [copy, following] = document.duplicatePattern (a->getUuid());

    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (following, uuidOf ("B"));
    EXPECT_EQ (names(), list ({ "A", "Copy of A", "B" }));
    EXPECT_EQ (document.getCurrentPattern().get(), copy);
    EXPECT_NE (copy->getUuid(), a->getUuid());
    // The copy's pattern uuid is new, while its tracks keep their uuids as separate objects
    // carrying the same solo setting and notes.
    EXPECT_EQ (copy->getUuid().length(), 32);
    ASSERT_EQ (copy->getTracks().size(), 1u);
    EXPECT_EQ (copy->getTracks().front()->getUuid(), a->getTracks().front()->getUuid());
    EXPECT_NE (copy->getTracks().front(), a->getTracks().front());
    EXPECT_EQ (copy->getTracks().front()->getSolo(), 1);
    EXPECT_EQ (presentNotes (*copy->getTracks().front()), presentNotes (*a->getTracks().front()));
    EXPECT_EQ (listener.calls, (std::vector<int> { DocInfoFlag::patternProperties, DocInfoFlag::currentPattern,
                                                   DocInfoFlag::patternList }));
}

TEST_F (PatternList, InsertingFromXmlPlacesBeforeTheFollowerOrAtTheEnd)
{
    makePatterns ({ "A", "B" });
    auto xml = document.findPatternByUuid (uuidOf ("A"))->createXml();
    xml->setAttribute ("name", "X");
    xml->setAttribute ("uuid", "x");

    // The follower's uuid places the new pattern before it; "end" or an unknown uuid appends it,
    // and each inserted pattern becomes current.
    document.insertPatternFromXml (uuidOf ("B"), *xml);
    EXPECT_EQ (names(), list ({ "A", "X", "B" }));
    EXPECT_EQ (document.getCurrentPattern()->getName(), "X");
    EXPECT_TRUE (document.isModified());

    xml->setAttribute ("name", "Y");
    document.insertPatternFromXml ("end", *xml);
    xml->setAttribute ("name", "Z");
    document.insertPatternFromXml ("nothing", *xml);
    EXPECT_EQ (names(), list ({ "A", "X", "B", "Y", "Z" }));
    EXPECT_EQ (document.getCurrentPattern()->getName(), "Z");
}

TEST_F (PatternList, Moving)
{
    struct Case
    {
        const char* pattern;
        int index;
        std::initializer_list<const char*> expected;
        bool changes;
    };

    const Case cases[] = {
        { "A", 3, { "B", "C", "D", "A" }, true },
        { "D", 0, { "D", "A", "B", "C" }, true },
        { "B", 2, { "A", "C", "B", "D" }, true },
        { "C", 1, { "A", "C", "B", "D" }, true },
        { "A", 4, { "A", "B", "C", "D" }, false },
        { "A", -1, { "A", "B", "C", "D" }, false },
        { "B", 1, { "A", "B", "C", "D" }, false },
    };

    for (auto& c : cases)
    {
        // Each case gets its own document of A to D, saved once so its modified flag starts clear.
        TrevantDocument fresh;
        document.getActionManager().clear();
        auto& d = fresh;
        d.getPatterns().front()->setName ("A");
        for (auto n : { "B", "C", "D" })
            d.addNewPattern()->setName (n);

        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("move.sng");
        ASSERT_TRUE (d.saveToFile (file, false));
        file.deleteFile();

        RecordingDocListener listener (d);
        // Before the move each name's letter matches its position, so its index in "ABCD" picks
        // the pattern.
        d.movePattern (d.getPatterns()[(size_t) juce::String ("ABCD").indexOf (c.pattern)]->getUuid(), c.index);

        juce::StringArray after;
        for (auto& p : d.getPatterns())
            after.add (p->getName());

        EXPECT_EQ (after, list (c.expected)) << c.pattern << " to " << c.index;
        EXPECT_EQ (d.isModified(), c.changes) << c.pattern << " to " << c.index;
        // The index is where the pattern ends up: A to 3 goes last, C to 1 swaps with B; 4 and -1
        // are out of range and B to 1 is already there, so those three change nothing and send no
        // notice.
        EXPECT_EQ (listener.calls, c.changes ? std::vector<int> { DocInfoFlag::patternList } : std::vector<int> {});
    }
}

TEST_F (PatternList, TheInstanceFoundPrefersASelectedOne)
{
    makePatterns ({ "A", "B" });
    auto a = document.findPatternByUuid (uuidOf ("A"));
    auto b = document.findPatternByUuid (uuidOf ("B"));
    auto& song = document.getSong();

    // No instance of A in the song yet, so nothing is found.
    EXPECT_EQ (document.findInstanceOfPattern (a->getUuid()), nullptr);

    song.insertInstance (0, a);
    song.insertInstance (1, b);
    song.insertInstance (2, a);
    const auto* first = &song.getInstances().front();
    const auto* third = &song.getInstances().back();

    // The last insert is selected.
    EXPECT_EQ (document.findInstanceOfPattern (a->getUuid()), third);
    song.selectInstance (std::next (song.getInstances().begin())->instanceUuid);
    // With B's instance selected, no instance of A is selected and the first instance of A is
    // returned.
    EXPECT_EQ (document.findInstanceOfPattern (a->getUuid()), first);
}

//==============================================================================
TEST_F (PatternList, AddingAndDuplicatingAreUndoneAndRedoneInPlace)
{
    makePatterns ({ "A", "B" });
    auto& history = document.getActionManager();

    PatternListCommands::duplicatePattern (document, uuidOf ("A"));
    PatternListCommands::addPattern (document);
    // After the duplicate there are three patterns, so the added one is named Pattern4; each
    // command records one action.
    EXPECT_EQ (names(), list ({ "A", "Copy of A", "B", "Pattern4" }));
    EXPECT_EQ (history.getNumActions(), 2);

    const auto copyUuid = uuidOf ("Copy of A");
    history.undo();
    history.undo();
    EXPECT_EQ (names(), list ({ "A", "B" }));

    history.redo();
    EXPECT_EQ (names(), list ({ "A", "Copy of A", "B" }));
    EXPECT_EQ (uuidOf ("Copy of A"), copyUuid);
    // Redo brings the copy back with the uuid it had before the undo and makes it current again.
    EXPECT_EQ (document.getCurrentPattern()->getUuid(), copyUuid);
    history.redo();
    EXPECT_EQ (names(), list ({ "A", "Copy of A", "B", "Pattern4" }));

    // A failed duplicate returns nullptr and records nothing.
    EXPECT_EQ (PatternListCommands::duplicatePattern (document, "nothing"), nullptr);
    EXPECT_EQ (history.getNumActions(), 2);
}

TEST_F (PatternList, RemovalTakesTheInstancesAlongInOneUndoStep)
{
    makePatterns ({ "A", "B", "C" });
    auto& song = document.getSong();
    song.insertInstance (0, document.findPatternByUuid (uuidOf ("A")));
    song.insertInstance (1, document.findPatternByUuid (uuidOf ("B")));
    song.insertInstance (2, document.findPatternByUuid (uuidOf ("A")));
    // The loop is switched off so that the undo and the redo can be seen to keep it.
    song.setLoop (false);
    document.getActionManager().clear();
    clearModified();

    const auto before = songText();
    const auto b = uuidOf ("B");

    ASSERT_TRUE (PatternListCommands::removePattern (document, b));
    EXPECT_EQ (names(), list ({ "A", "C" }));
    ASSERT_EQ (song.getNumInstances(), 2);
    // Each instance is one 8-beat pattern: three instances made 24 beats, two make 16.
    EXPECT_DOUBLE_EQ (song.getTotalLength(), 16.0);
    EXPECT_TRUE (document.isModified());
    // The pattern and its song instance go in a single action, so one undo brings back both.
    EXPECT_EQ (document.getActionManager().getNumActions(), 1);

    document.getActionManager().undo();
    EXPECT_EQ (songText(), before);
    EXPECT_DOUBLE_EQ (song.getTotalLength(), 24.0);
    // The restored instance points at the restored pattern object, not just at one with the same
    // uuid.
    EXPECT_EQ (std::next (song.getInstances().begin())->pattern, document.findPatternByUuid (b));

    document.getActionManager().redo();
    EXPECT_EQ (names(), list ({ "A", "C" }));
    EXPECT_EQ (song.getNumInstances(), 2);
    EXPECT_FALSE (song.loop);
    // Delivers the notices the undo and redo posted.
    pumpMessages();
}

TEST_F (PatternList, RemovalOfTheOnlyPatternLeavesTheSongAlone)
{
    auto& song = document.getSong();
    song.insertInstance (0, document.getCurrentPattern());
    document.getActionManager().clear();

    // The only pattern cannot be removed and an unknown uuid fails; in both cases the song keeps
    // its instance and nothing is recorded.
    EXPECT_FALSE (PatternListCommands::removePattern (document, document.getCurrentPattern()->getUuid()));
    EXPECT_FALSE (PatternListCommands::removePattern (document, "nothing"));
    EXPECT_EQ (song.getNumInstances(), 1);
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

TEST_F (PatternList, RenamingRefusesEmptyNamesAndRecordsNothing)
{
    makePatterns ({ "A" });
    const auto a = uuidOf ("A");

    EXPECT_FALSE (PatternListCommands::renamePattern (document, a, ""));
    // An empty name and the name a pattern already has are both refused and leave it unmodified.
    EXPECT_FALSE (PatternListCommands::renamePattern (document, a, "A"));
    EXPECT_FALSE (document.isModified());

    EXPECT_TRUE (PatternListCommands::renamePattern (document, a, "Verse"));
    EXPECT_EQ (names(), list ({ "Verse" }));
    EXPECT_TRUE (document.isModified());
    // A rename marks the document but is not recorded as an undo step.
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

TEST_F (PatternList, ActionsOfAPatternThatIsGoneDoNothing)
{
    makePatterns ({ "A", "B" });
    auto a = document.findPatternByUuid (uuidOf ("A"));
    // The action captures A and its follower B while A is still in the list.
    PatternRemovalAction removal (&document, *a, uuidOf ("B"));

    document.removePattern (a->getUuid(), false);
    // Redo asks again to remove A's uuid after it has already been removed, and the list is left
    // unchanged.
    removal.redo();   // already gone: the removal of an unknown uuid changes nothing
    EXPECT_EQ (names(), list ({ "B" }));

    // Undo inserts A again before B, with its old uuid.
    removal.undo();
    EXPECT_EQ (names(), list ({ "A", "B" }));
    EXPECT_EQ (uuidOf ("A"), a->getUuid());
}

TEST_F (PatternList, TheSongSnapshotRestoresInstancesAndLoop)
{
    makePatterns ({ "A", "B" });
    auto& song = document.getSong();
    song.insertInstance (0, document.findPatternByUuid (uuidOf ("A")));

    // The song's state is captured when the action is made, here one instance of A with the loop
    // on; captureAfter takes the edited state for redo.
    NonRecoverableSongChangeAction action (&document);
    song.insertInstance (1, document.findPatternByUuid (uuidOf ("B")));
    song.setLoop (false);
    action.captureAfter (song);
    clearModified();

    action.undo();
    EXPECT_EQ (song.getNumInstances(), 1);
    EXPECT_TRUE (song.loop);
    // Restoring the earlier song counts as an edit.
    EXPECT_TRUE (document.isModified());

    action.redo();
    EXPECT_EQ (song.getNumInstances(), 2);
    EXPECT_FALSE (song.loop);
    // Redo brings back both 8-beat instances, 16 beats in all, and the loop switched off.
    EXPECT_DOUBLE_EQ (song.getTotalLength(), 16.0);
}

TEST_F (PatternList, TheLoopSwitchMarksTheSongChanged)
{
    auto& song = document.getSong();
    // Setting the loop on here leaves the document unmodified, while switching it off marks it.
    song.setLoop (true);
    EXPECT_FALSE (document.isModified());
    song.setLoop (false);
    EXPECT_TRUE (document.isModified());
    EXPECT_FALSE (song.loop);
}

//==============================================================================
// Queued events never outlive their track: a pattern that leaves the model takes its events
// along (note-offs go out at the next block), unless the song still plays it.
TEST_F (PatternList, APatternLeavingTheModelTakesItsQueuedEventsAlong)
{
    makePatterns ({ "A", "B" });
    FakeMidiOutput output;
    auto a = document.findPatternByUuid (uuidOf ("A"));
    auto* track = a->getTracks().front().get();

    auto queue = [&] (bool on, int note)
    {
        // Every event is queued for the same time on channel 1; only the on flag, note and
        // velocity differ.
        ReservedEvent e { on, 1, note, on ? 0.5f : 0.0f, 100.0, track, &output };
        document.reservedEvents.pushBack (e);
    };

    // Still played by the song: the events stay.
    document.getSong().insertInstance (0, a);
    queue (true, 60);
    queue (false, 60);
    queue (false, 61);
    // A still has an instance in the song, so its three events stay queued.
    document.removePattern (a->getUuid(), false);
    EXPECT_EQ (document.reservedEvents.size(), 3);

    // The last instance goes: so do the events, the note-off of the sounding note 61 waiting
    // for the next block (note 60 never went out: its note-off goes with it).
    document.getSong().removeInstancesOfPattern (a->getUuid());
    EXPECT_TRUE (document.reservedEvents.empty());

    // The note-off that the purge left waiting goes out in the first block after preparing, as the
    // single event for the fake output.
    document.prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> audio;
    MidiOutputPairs pairs;
    document.processBlock (audio, {}, pairs);
    ASSERT_EQ (pairs.size(), 1u);
    EXPECT_EQ (pairs[0].first, &output);
    ASSERT_EQ (pairs[0].second.getNumEvents(), 1);
    EXPECT_TRUE ((*pairs[0].second.begin()).getMessage().isNoteOff());

    // Not in the song at all: removal purges at once.
    auto b = document.getPatterns().front();
    document.addNewPattern();
    track = b->getTracks().front().get();
    queue (true, 62);
    // B has no instance in the song, so its queued note-on is purged when it is removed.
    document.removePattern (b->getUuid(), false);
    EXPECT_TRUE (document.reservedEvents.empty());
}
}

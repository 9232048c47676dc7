/*
 * Exercises Pattern's track handling and the undo actions that record its edits, using googletest.
 * Every test starts from the PatternOps fixture: the document's current pattern is emptied and
 * refilled with tracks A, B, C and D, and the document is left unmodified. The helpers names(),
 * named() and uuidOf() look tracks up by name in the pattern's current order. Recording listeners
 * capture which DocInfoFlag or TrackInfoFlag notifications an operation sends. The action manager
 * is driven through perform, undo and redo to check what each snapshot restores. A parameterised
 * suite repeats one undo check for a track edit and for a pattern edit.
 */
#include "TrackTestSupport.h"

#include "chords/Scale.h"
#include "core/Globals.h"
#include "core/model/PatternChangeAction.h"
#include "core/model/PatternListActions.h"
#include "core/model/TrackActions.h"
#include "core/files/XmlText.h"
#include "modifiers/ModulatorFactory.h"
#include "support/FakeMidiOutput.h"

using namespace TrackTest;

namespace
{
// A document whose current pattern holds the tracks A, B, C and D (the new song's track
// is taken out first), without marking the document changed.
class PatternOps : public ::testing::Test
{
protected:
    // Empties the pattern by writing it to XML, deleting every child element and restoring it, so
    // no track of the new song survives. Each appended track is numbered one past the highest
    // numbering so far. The closing assertion is a precondition later tests rely on when they
    // check isModified(): none of this setup may mark the document changed.
    void SetUp() override
    {
        pattern = document.getCurrentPattern();
        auto xml = pattern->createXml();
        xml->deleteAllChildElements();
        pattern->restoreFromXml (*xml, false);

        for (auto name : { "A", "B", "C", "D" })
            pattern->appendTrack (std::make_shared<Track> (&document, pattern.get(), pattern->getNumBeats(), name,
                                                           pattern->getMaxTrackNumbering() + 1));
        ASSERT_FALSE (document.isModified());
    }

    // Track names in the pattern's current order; tests compare the result with list(...) to check
    // ordering after inserts, moves and undos.
    juce::StringArray names() const
    {
        juce::StringArray result;
        for (auto& t : pattern->getTracks())
            result.add (t->getName());
        return result;
    }

    // Returns the first track with a matching name and throws when there is none. A test that
    // renames a track must therefore look it up by its new name, and a test with duplicate names
    // gets only the first.
    Track& named (const juce::String& name) const
    {
        for (auto& t : pattern->getTracks())
            if (t->getName() == name)
                return *t;

        throw std::runtime_error ("no such track");
    }

    // Capture a uuid before removing its track, because named() throws once the track has left the
    // pattern.
    juce::String uuidOf (const juce::String& name) const { return named (name).getUuid(); }

    // Each test gets a fresh document; pattern shares ownership of that document's current
    // pattern.
    TrevantDocument document;
    std::shared_ptr<Pattern> pattern;
};

// Works on a standalone pattern, not the fixture's, so numbering starts from an empty track list.
TEST_F (PatternOps, NewTracksAreNamedAndNumberedAfterTheHighestNumbering)
{
    Pattern empty (&document, "Empty");
    // On an empty pattern the first track is appended, reported with the follower "end", numbered
    // 0 and named Track1, one more than its numbering.
    const auto [firstUuid, following] = empty.addNewTrack ({});
    EXPECT_EQ (following, "end");
    ASSERT_EQ (empty.getTracks().size(), 1u);
    EXPECT_EQ (empty.getTracks()[0]->getName(), "Track1");
    EXPECT_EQ (empty.getTracks()[0]->getNumbering(), 0);
    EXPECT_EQ (empty.getTracks()[0]->getUuid(), firstUuid);
    EXPECT_EQ (empty.getTracks()[0]->getNumSteps(), 32);

    // Tracks numbered 0, 1 and 5.
    empty.addNewTrack ("x");
    // Copies the second track with numbering 5 and an empty uuid, leaving the numberings 0, 1 and
    // 5.
    auto xml = empty.getTracks()[1]->createXml (false);
    xml->setAttribute ("numbering", 5);
    xml->setAttribute ("uuid", "");
    empty.insertTrackFromXml (*xml, "end");

    // The listener is attached only now, so it sees just the addition below.
    RecordingDocListener listener (document);
    // The highest numbering is 5, so the new track gets numbering 6 and the name Track7. The gap
    // at 2 to 4 is not reused.
    empty.addNewTrack ({});
    EXPECT_EQ (empty.getTracks().back()->getName(), "Track7");
    EXPECT_EQ (empty.getTracks().back()->getNumbering(), 6);
    EXPECT_EQ (listener.calls, (std::vector<int> { DocInfoFlag::trackOrder }));
    EXPECT_TRUE (document.isModified());
}

// Covers plain, Ctrl and Shift clicks, together with the anchor kept in lastSelectedTrack.
TEST_F (PatternOps, ClickSelection)
{
    RecordingTrackListener listenerOfD;
    named ("D").addInfoListener (&listenerOfD);
    RecordingDocListener docListener (document);

    // A plain click selects B alone, makes it the anchor and arms recording on it. D was not
    // clicked and still gets a settings notification.
    pattern->selectTrack (&named ("B"), false, false);
    EXPECT_EQ (pattern->lastSelectedTrack, uuidOf ("B"));
    EXPECT_EQ (pattern->getSelectedTrack(), &named ("B"));
    EXPECT_EQ (named ("B").getRec(), 1);
    EXPECT_EQ (listenerOfD.calls, (std::vector<int> { TrackInfoFlag::settings }));
    EXPECT_EQ (docListener.calls, (std::vector<int> { DocInfoFlag::trackSelection }));

    // Ctrl adds D to the selection, and record arming moves from B to D.
    pattern->selectTrack (&named ("D"), true, false);      // Ctrl keeps B
    EXPECT_TRUE (named ("B").isSelected() && named ("D").isSelected());
    EXPECT_EQ (named ("B").getRec(), 0);
    EXPECT_EQ (named ("D").getRec(), 1);
    pattern->selectTrack (&named ("D"), true, false);      // Ctrl on a selected track keeps it
    EXPECT_TRUE (named ("D").isSelected());

    pattern->selectTrack (&named ("A"), false, false);
    // A plain click on A sets the anchor. Shift on C then selects A to C inclusive and moves the
    // anchor to C.
    pattern->selectTrack (&named ("C"), false, true);      // Shift: A to C
    EXPECT_TRUE (named ("A").isSelected() && named ("B").isSelected() && named ("C").isSelected());
    EXPECT_FALSE (named ("D").isSelected());
    EXPECT_EQ (pattern->lastSelectedTrack, uuidOf ("C"));

    // Shift on the anchor itself changes nothing and tells nobody.
    const auto callsBefore = docListener.calls.size();
    pattern->selectTrack (&named ("C"), false, true);
    EXPECT_EQ (docListener.calls.size(), callsBefore);
    EXPECT_EQ (named ("C").getRec(), 1);

    // An anchor that names no track starts the range at the first track.
    for (auto& t : pattern->getTracks())
        t->setSelected (false);
    // With an anchor that matches no uuid, the range runs from index 0 to B.
    pattern->lastSelectedTrack = "gone";
    pattern->selectTrack (&named ("B"), false, true);
    EXPECT_TRUE (named ("A").isSelected() && named ("B").isSelected());
    EXPECT_FALSE (named ("C").isSelected());

    // Select-all moves the anchor to the last track. None of these selection changes marks the
    // document modified.
    pattern->selectAllTracks();
    for (auto& t : pattern->getTracks())
        EXPECT_TRUE (t->isSelected());
    EXPECT_EQ (pattern->lastSelectedTrack, uuidOf ("D"));
    EXPECT_FALSE (document.isModified());
}

TEST_F (PatternOps, SoloAndMuteRules)
{
    auto& a = named ("A");
    auto& b = named ("B");

    // Soloing A sets the any-solo flag on every track, so only soloed tracks stay audible.
    pattern->setTrackSolo (&a, 1);
    for (auto& t : pattern->getTracks())
        EXPECT_EQ (t->getAnySolo(), 1);
    EXPECT_TRUE (a.isAudible());
    EXPECT_FALSE (b.isAudible());

    pattern->setTrackMute (&b, 1);
    pattern->setTrackMute (&b, 0);     // unmuting during a solo solos the track
    EXPECT_EQ (b.getSolo(), 1);
    EXPECT_TRUE (b.isAudible());

    pattern->setTrackMute (&a, 1);     // muting a soloed track clears its solo
    EXPECT_EQ (a.getSolo(), 0);

    // B held the last solo, because muting A cleared A's. With no solo left, the flag clears
    // everywhere; A stays muted while C is audible again.
    pattern->setTrackSolo (&b, 0);
    for (auto& t : pattern->getTracks())
        EXPECT_EQ (t->getAnySolo(), 0);
    EXPECT_FALSE (a.isAudible());
    EXPECT_TRUE (named ("C").isAudible());
}

TEST_F (PatternOps, RemovingSelectedTracksReportsFollowersAndUndoesInReverse)
{
    named ("B").setSelected (true);
    named ("C").setSelected (true);

    auto group = std::make_unique<ActionGroup>();
    std::vector<std::pair<juce::String, juce::String>> reported;

    // The callback receives each removed track with the uuid of the track that followed it at that
    // moment. The test builds one TrackRemovalAction per track from these values.
    pattern->removeSelectedTracks ([&] (Track* t, const juce::String& following)
    {
        reported.emplace_back (t->getName(), following);
        group->addAction (new TrackRemovalAction (&document, pattern->getUuid(), *t, following));
    });

    const auto dUuid = uuidOf ("D");
    EXPECT_EQ (names(), list ({ "A", "D" }));
    ASSERT_EQ (reported.size(), 2u);
    EXPECT_EQ (reported[0].first, "B");
    // B's follower is not checked; C's follower is D, the track after it once B has gone.
    EXPECT_EQ (reported[1], (std::pair<juce::String, juce::String> { "C", dUuid }));
    EXPECT_TRUE (document.isModified());

    // The tracks are already removed, so only the undo and redo below show what the group
    // restores.
    document.getActionManager().perform (std::move (group));
    // The group is undone in reverse, so C comes back before D, its recorded follower, before B is
    // restored. The order and B's selection come back.
    document.getActionManager().undo();
    EXPECT_EQ (names(), list ({ "A", "B", "C", "D" }));
    EXPECT_TRUE (named ("B").isSelected());

    document.getActionManager().redo();
    EXPECT_EQ (names(), list ({ "A", "D" }));

    RecordingDocListener listener (document);
    // With nothing selected and no callback, the trackOrder notification is still sent.
    pattern->removeSelectedTracks ({});     // nothing selected: still told
    EXPECT_EQ (listener.calls, (std::vector<int> { DocInfoFlag::trackOrder }));
}

TEST_F (PatternOps, DuplicatingMovesTheSelectionToTheCopies)
{
    named ("A").setSelected (true);
    named ("B").setSelected (true);
    named ("A").setNote (3, 40, noteData(), false);

    std::vector<juce::String> followers;
    // Each copy is passed to the callback before it enters the pattern, together with the track
    // after its source: B for A's copy, C for B's copy.
    pattern->duplicateSelectedTracks ([&] (Track* copy, const juce::String& following)
    {
        EXPECT_EQ (pattern->findTrackByUuid (copy->getUuid()), nullptr);    // called before it enters
        followers.push_back (following);
    });

    // Each copy sits right after its source and is named with the "Copied " prefix. Selection
    // moves from the sources to the copies, notes are carried over, and every copy gets a fresh
    // uuid.
    EXPECT_EQ (names(), list ({ "A", "Copied A", "B", "Copied B", "C", "D" }));
    EXPECT_EQ (followers, (std::vector<juce::String> { uuidOf ("B"), uuidOf ("C") }));
    EXPECT_FALSE (named ("A").isSelected());
    EXPECT_TRUE (named ("Copied A").isSelected());
    EXPECT_TRUE (named ("Copied A").getNoteEvent (3, 40).present);
    EXPECT_NE (uuidOf ("Copied A"), uuidOf ("A"));
}

TEST_F (PatternOps, ExtractingSelectedNotesSplitsATrackInTwo)
{
    auto& a = named ("A");
    a.setSelected (true);
    a.setNote (0, 60, selectedNote(), false);
    a.setNote (1, 62, noteData(), false);

    int beforeCalls = 0;
    // The first callback runs once for each source before its notes are split. The second gets the
    // source, the new track and the track that follows it.
    pattern->extractSelectedNotesToNewTracks ([&] (Track* source) { EXPECT_EQ (source, &a); ++beforeCalls; },
                                              [&] (Track* source, Track* copy, const juce::String& following)
    {
        EXPECT_EQ (source, &a);
        EXPECT_EQ (copy->getName(), "Copied A");
        EXPECT_EQ (following, uuidOf ("B"));
    });

    EXPECT_EQ (beforeCalls, 1);
    // Only the selected note at step 0 moves to the new track, where it stays selected. The
    // unselected note remains in A, and A loses its track selection.
    EXPECT_EQ (names(), list ({ "A", "Copied A", "B", "C", "D" }));
    EXPECT_EQ (presentNotes (a), (std::vector<std::pair<int, int>> { { 1, 62 } }));
    EXPECT_EQ (presentNotes (named ("Copied A")), (std::vector<std::pair<int, int>> { { 0, 60 } }));
    EXPECT_TRUE (named ("Copied A").isNoteSelected (0, 60));
    EXPECT_FALSE (a.isSelected());
}

TEST_F (PatternOps, SplittingByPitchInsertsOneTrackPerLowerPitch)
{
    auto& a = named ("A");
    a.setSelected (true);
    for (auto [s, n] : { std::pair { 0, 36 }, { 1, 38 }, { 2, 42 } })
        a.setNote (s, n, noteData(), false);
    named ("C").setSelected (true);
    // A track with a single pitch has nothing to split, so it triggers no callback at all.
    named ("C").setNote (0, 50, noteData(), false);    // one pitch: passed over

    std::vector<juce::String> events;
    // A keeps its highest pitch, 42. The lower pitches 38 and then 36 are each inserted before B,
    // which yields A(42), A(38), A(36), B. All three keep the name "A", so the checks index
    // getTracks() instead of using named().
    pattern->splitSelectedTracksByPitch ([&] (Track* t) { events.push_back ("before " + t->getName()); },
                                         [&] (Track* t) { events.push_back ("done " + t->getName()); },
                                         [&] (Track* t, const juce::String& following)
    {
        events.push_back ("added " + juce::String (t->getUsedNotes().getLowest()) + (following == uuidOf ("B") ? " B" : " ?"));
    });

    EXPECT_EQ (events, (std::vector<juce::String> { "before A", "done A", "added 38 B", "added 36 B" }));
    EXPECT_EQ (names(), list ({ "A", "A", "A", "B", "C", "D" }));
    EXPECT_EQ (usedNotesOf (*pattern->getTracks()[0]), (std::vector<int> { 42 }));
    EXPECT_EQ (usedNotesOf (*pattern->getTracks()[1]), (std::vector<int> { 38 }));
    EXPECT_EQ (usedNotesOf (*pattern->getTracks()[2]), (std::vector<int> { 36 }));
}

TEST_F (PatternOps, MovingTracks)
{
    auto& a = named ("A");

    // The index counts positions before the moved track is taken out, so its own index and the
    // next one leave the order unchanged. An index past the end places the track last.
    struct Case { const char* track; int index; juce::StringArray order; };
    const Case cases[] = {
        { "A", 4, list ({ "B", "C", "D", "A" }) },
        { "A", 3, list ({ "B", "C", "D", "A" }) },     // its own position: unchanged
        { "A", 4, list ({ "B", "C", "D", "A" }) },     // the next one: unchanged
        { "A", 0, list ({ "A", "B", "C", "D" }) },
        { "D", 1, list ({ "A", "D", "B", "C" }) },
        { "A", 99, list ({ "D", "B", "C", "A" }) },
    };

    for (auto& c : cases)
    {
        pattern->moveTrack (&named (c.track), c.index);
        EXPECT_EQ (names(), c.order) << c.track << " " << c.index;
    }

    EXPECT_TRUE (document.isModified());

    // A track that belongs to no pattern is ignored by moveTrack, with no notification.
    Track foreign (&document, nullptr, 1, "F", 0);
    RecordingDocListener listener (document);
    pattern->moveTrack (&foreign, 0);
    EXPECT_TRUE (listener.calls.empty());
    (void) a;
}

TEST_F (PatternOps, InsertingAndReplacingFromElements)
{
    auto xml = named ("B").createXml (false);
    xml->setAttribute ("uuid", "0123456789abcdef0123456789abcdef");
    xml->setAttribute ("name", "E");
    // The element says 8 steps, but an inserted track is refitted to the pattern's 32 steps.
    xml->setAttribute ("size", 8);      // refitted to the pattern

    // The uuid in the element is kept, and the track goes before B, the follower given.
    const auto [newUuid, following] = pattern->insertTrackFromXml (*xml, uuidOf ("B"));
    EXPECT_EQ (newUuid, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ (following, uuidOf ("B"));
    EXPECT_EQ (names(), list ({ "A", "E", "B", "C", "D" }));
    EXPECT_EQ (named ("E").getNumSteps(), 32);

    auto copyOfA = named ("A").createXml (false);
    copyOfA->setAttribute ("uuid", "");
    // A follower uuid that matches no track appends the track and reports "end".
    const auto appended = pattern->insertTrackFromXml (*copyOfA, "nothing");
    EXPECT_EQ (appended.second, "end");
    EXPECT_EQ (names().size(), 6);

    RecordingDocListener listener (document);
    auto replacement = named ("C").createXml (false);
    replacement->setAttribute ("name", "C2");
    // Unlike an insert, a replacement keeps the size written in its element.
    replacement->setAttribute ("size", 8);      // a replaced track keeps its own size
    pattern->replaceTrackFromXml (uuidOf ("C"), *replacement);
    EXPECT_EQ (names()[3], "C2");
    EXPECT_EQ (named ("C2").getNumSteps(), 8);

    // Replacing an unknown uuid changes nothing but still sends notesReplaced, hence two
    // notifications.
    pattern->replaceTrackFromXml ("nothing", *replacement);
    EXPECT_EQ (listener.calls, (std::vector<int> { DocInfoFlag::notesReplaced, DocInfoFlag::notesReplaced }));

    const auto removedUuid = uuidOf ("A");
    listener.calls.clear();
    // Removing an unknown uuid sends nothing; a real removal sends one trackOrder notification.
    pattern->removeTrack ("nothing");
    EXPECT_TRUE (listener.calls.empty());
    pattern->removeTrack (removedUuid);
    EXPECT_EQ (pattern->findTrackByUuid (removedUuid), nullptr);
    EXPECT_EQ (listener.calls, (std::vector<int> { DocInfoFlag::trackOrder }));
}

TEST_F (PatternOps, LengthAndNameChanges)
{
    RecordingDocListener listener (document);
    // Setting the current name returns false, and setting the current length sends nothing and
    // leaves the document unmodified.
    EXPECT_FALSE (pattern->setName (pattern->getName()));
    pattern->setNumBeats (pattern->getNumBeats());
    EXPECT_TRUE (listener.calls.empty());
    EXPECT_FALSE (document.isModified());

    named ("A").setNote (1, 60, noteData(), false);
    // Two beats give 8 steps on every track, four steps per beat, matching 32 steps for the
    // default length.
    pattern->setNumBeats (2);
    EXPECT_EQ (pattern->getNumBeats(), 2);
    for (auto& t : pattern->getTracks())
        EXPECT_EQ (t->getNumSteps(), 8);
    EXPECT_EQ (listener.calls, (std::vector<int> { DocInfoFlag::patternProperties }));
    EXPECT_TRUE (document.isModified());

    EXPECT_TRUE (pattern->setName ("Verse"));
    EXPECT_EQ (pattern->getName(), "Verse");

    // Out-of-range lengths are ignored, so the earlier 2 beats remain.
    pattern->setNumBeats (-1);
    pattern->setNumBeats (Pattern::maxNumBeats + 1);
    EXPECT_EQ (pattern->getNumBeats(), 2);
}

TEST_F (PatternOps, ThePatternElement)
{
    named ("B").setNote (2, 64, noteData(), false);
    pattern->lastSelectedTrack = uuidOf ("B");
    const auto xml = pattern->createXml();

    juce::StringArray attributes;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        attributes.add (xml->getAttributeName (i));
    // The pattern element carries exactly these four attributes in this order, plus one child
    // element per track.
    EXPECT_EQ (attributes, list ({ "numBeats", "uuid", "name", "lastSelectedTrack" }));
    EXPECT_EQ (xml->getNumChildElements(), 4);

    const auto text = XmlText::toText (*xml);
    // A pattern read back from its own text writes identical text, and its tracks point to the new
    // pattern.
    Pattern read (&document, *XmlText::parse (text));
    EXPECT_EQ (XmlText::toText (*read.createXml()), text);
    EXPECT_EQ (read.getTracks()[1]->getPattern(), &read);

    // Missing values: the name "Pattern", an empty uuid; any child tag is read as a track.
    const auto bare = XmlText::parse (R"(<Pattern><Whatever size="4" subdiv="1"/><Track/></Pattern>)");
    Pattern minimal (&document, *bare);
    EXPECT_EQ (minimal.getName(), "Pattern");
    EXPECT_EQ (minimal.getUuid(), "");
    EXPECT_EQ (minimal.getTracks().size(), 2u);
    // The second track is numbered 1 although its element gives no numbering.
    EXPECT_EQ (minimal.getTracks()[1]->getNumbering(), 1);
}

// A length the engine could not loop over keeps the one the pattern had.
TEST_F (PatternOps, UnusableLengthsAreRefused)
{
    // A missing, zero, negative, too large, overflowing or non-numeric length each falls back to
    // defaultNumBeats on construction.
    for (auto numBeats : { "", "0", "-4", "1025", "99999999999", "x" })
    {
        const auto text = juce::String ("<Pattern name=\"P\"") + (juce::String (numBeats).isEmpty() ? "" : " numBeats=\"" + juce::String (numBeats) + "\"") + "/>";
        Pattern read (&document, *XmlText::parse (text));
        EXPECT_EQ (read.getNumBeats(), Pattern::defaultNumBeats) << text;
    }

    Pattern good (&document, *XmlText::parse ("<Pattern numBeats=\"3\"/>"));
    EXPECT_EQ (good.getNumBeats(), 3);
    // On restore, an unusable length keeps the current 3 beats instead of the default.
    good.restoreFromXml (*XmlText::parse ("<Pattern numBeats=\"0\"/>"), false);
    EXPECT_EQ (good.getNumBeats(), 3);
}

TEST_F (PatternOps, ReadingAPatternWithAnUnknownModifierLeavesItAsItWas)
{
    const auto before = XmlText::toText (*pattern->createXml());
    const auto bad = XmlText::parse (R"(<Pattern numBeats="2" name="X"><Track/><Track><Modulators><Modulator name="Nope"/></Modulators></Track></Pattern>)");

    // The unknown modifier name makes the restore throw, and the pattern's XML afterwards is
    // unchanged, so no partially read track is kept. The constructor throws the same error.
    EXPECT_THROW (pattern->restoreFromXml (*bad, true), InvalidModulatorError);
    EXPECT_EQ (XmlText::toText (*pattern->createXml()), before);
    EXPECT_THROW (Pattern (&document, *bad), InvalidModulatorError);
}

TEST_F (PatternOps, SoloStateIsRecomputedWhenTracksAreReadOrLeave)
{
    auto xml = pattern->createXml();
    // Child element 2 is C. Restoring with its solo set recomputes which tracks are audible.
    xml->getChildElement (2)->setAttribute ("solo", 1);
    pattern->restoreFromXml (*xml, false);

    EXPECT_FALSE (named ("A").isAudible());
    EXPECT_TRUE (named ("C").isAudible());

    // Removing the only soloed track clears the solo state, so A is audible again.
    pattern->removeTrack (uuidOf ("C"));
    EXPECT_TRUE (named ("A").isAudible());

    auto soloed = named ("B").createXml (false);
    soloed->setAttribute ("solo", 1);
    // A replacement that arrives soloed turns the solo state back on.
    pattern->replaceTrackFromXml (uuidOf ("B"), *soloed);
    EXPECT_FALSE (named ("A").isAudible());
}

TEST_F (PatternOps, ADestroyedPatternLeavesItsTracksDetached)
{
    auto doomed = std::make_unique<Pattern> (&document, "Doomed");
    const auto created = doomed->addNewTrack ({});
    // The track is kept alive past its pattern so the detachment can be observed.
    auto kept = doomed->findTrackByUuid (created.first);
    RecordingTrackListener listener;
    kept->addInfoListener (&listener);

    // Destroying the pattern clears each track's pattern pointer. Afterwards even a direct
    // notifyInfoListeners call reaches no listener.
    doomed.reset();
    EXPECT_EQ (kept->getPattern(), nullptr);
    kept->notifyInfoListeners (1);
    EXPECT_TRUE (listener.calls.empty());

    // A modifier gesture on a track without a pattern still works.
    kept->getModulators()[gain]->notifyGestureBegin();
    kept->getModulators()[gain]->notifyGestureEnd();
}

TEST_F (PatternOps, RemovedTracksLeaveNoQueuedEventBehind)
{
    FakeMidiOutput output;
    auto& b = named ("B");
    b.setMidiOutput ("out", &output);

    // A note-on and a note-off owned by B are queued in the document.
    ReservedEvent on { true, 1, 60, 0.5f, 0.1, &b, &output };
    ReservedEvent off { false, 1, 60, 0.0f, 5.0, &b, &output };
    insertReservedEvent (document.reservedEvents, on, 120.0, 48000.0);
    insertReservedEvent (document.reservedEvents, off, 120.0, 48000.0);

    // Removing B drops every queued event B owns.
    pattern->removeTrack (uuidOf ("B"));
    for (auto it = document.reservedEvents.begin(); it != document.reservedEvents.end(); ++it)
        EXPECT_NE (it->owner, &b);

    auto replacement = named ("C").createXml (false);
    ReservedEvent onC { true, 1, 61, 0.5f, 0.1, &named ("C"), &output };
    insertReservedEvent (document.reservedEvents, onC, 120.0, 48000.0);
    // Replacing C from XML also drops C's queued event, which empties the queue.
    pattern->replaceTrackFromXml (uuidOf ("C"), *replacement);
    EXPECT_TRUE (document.reservedEvents.empty());
}

//==============================================================================
TEST_F (PatternOps, TrackAdditionGroupsUndoLastFirstAndRedoInOrder)
{
    auto group = std::make_unique<ActionGroup>();

    // addNewTrack has already added each track, so the action only records it with its follower.
    for (auto name : { "E", "F" })
    {
        const auto [uuid, following] = pattern->addNewTrack (name);
        group->addAction (new TrackAdditionAction (&document, pattern->getUuid(), *pattern->findTrackByUuid (uuid), following));
    }

    document.getActionManager().perform (std::move (group));
    EXPECT_EQ (names(), list ({ "A", "B", "C", "D", "E", "F" }));

    // The group is one undo step, so one undo removes both F and E. The redo restores them in
    // their original order.
    document.getActionManager().undo();
    EXPECT_EQ (names(), list ({ "A", "B", "C", "D" }));

    document.getActionManager().redo();
    EXPECT_EQ (names(), list ({ "A", "B", "C", "D", "E", "F" }));
}

TEST_F (PatternOps, RangeContentAndPatternSnapshotsUndoAndRedo)
{
    auto& actions = document.getActionManager();
    auto& a = named ("A");

    auto range = std::make_unique<TrackRangeChangeAction> (&document, pattern->getUuid(), a.getUuid());
    // Range snapshots are taken around the change, and the range starts out as 0 to 127.
    range->captureBefore (a);
    a.setNoteRange (10, 20);
    range->captureAfter (a);
    actions.perform (std::move (range));
    actions.undo();
    EXPECT_EQ (a.getRangeStart(), 0);
    EXPECT_EQ (a.getRangeEnd(), 127);
    actions.redo();
    EXPECT_EQ (a.getRangeEnd(), 20);

    auto unchanged = std::make_unique<NonRecoverableTrackContnetChangeAction> (&document, pattern->getUuid());
    unchanged->captureBefore (a);
    // With nothing changed between the captures, isChanged() reports false.
    unchanged->captureAfter (a);
    EXPECT_FALSE (unchanged->isChanged());

    auto content = std::make_unique<NonRecoverableTrackContnetChangeAction> (&document, pattern->getUuid());
    content->captureBefore (a);
    a.setNote (1, 15, noteData(), true);
    content->captureAfter (a);
    EXPECT_TRUE (content->isChanged());
    actions.perform (std::move (content));
    actions.undo();
    // Undoing the content snapshot removes the note but keeps the range end of 20, set by the
    // earlier action.
    EXPECT_FALSE (named ("A").getNoteEvent (1, 15).present);
    EXPECT_EQ (named ("A").getRangeEnd(), 20);
    actions.redo();
    EXPECT_TRUE (named ("A").getNoteEvent (1, 15).present);

    auto length = std::make_unique<NonRecoverablePatternChangeAction> (&document, pattern->getUuid());
    length->captureBefore (*pattern);
    pattern->setNumBeats (3);
    length->captureAfter (*pattern);
    // The length snapshot goes from 8 beats, 32 steps, to 3 beats, 12 steps.
    actions.perform (std::move (length));

    RecordingDocListener listener (document);
    actions.undo();
    // Undoing restores 8 beats and 32 steps without losing the note, and sends one
    // patternProperties notification.
    EXPECT_EQ (pattern->getNumBeats(), 8);
    EXPECT_EQ (named ("A").getNumSteps(), 32);
    EXPECT_TRUE (named ("A").getNoteEvent (1, 15).present);
    EXPECT_EQ (listener.calls, (std::vector<int> { DocInfoFlag::patternProperties }));
    actions.redo();
    EXPECT_EQ (named ("A").getNumSteps(), 12);
}

TEST_F (PatternOps, ActionsOfVanishedPatternsAndTracksDoNothing)
{
    auto& a = named ("A");
    // Each action names a pattern or track uuid that matches nothing, so its undo and redo must
    // leave the document untouched and unmodified.
    TrackRangeChangeAction range (&document, pattern->getUuid(), "no-such-track");
    range.captureBefore (a);
    range.undo();

    TrackRemovalAction removal (&document, "no-such-pattern", a, "end");
    removal.undo();
    removal.redo();

    NonRecoverablePatternChangeAction snapshot (&document, "no-such-pattern");
    snapshot.captureBefore (*pattern);
    snapshot.undo();

    ModulationStateChangeAction gesture (&document, pattern->getUuid(), "no-such-track");
    gesture.captureBefore (*a.getModulators()[gain]);
    gesture.undo();

    EXPECT_EQ (names(), list ({ "A", "B", "C", "D" }));
    EXPECT_FALSE (document.isModified());
}

// A track's name, mute, solo, record arming, selection, view and selected notes, and the
// pattern's name, are no undo steps: undoing and redoing an edit of the track or of the pattern,
// after they changed, leaves them as they are.
class PatternUndoBesideSettings : public PatternOps, public ::testing::WithParamInterface<const char*>
{
};

// GetParam() selects which edit becomes the undo step.
TEST_P (PatternUndoBesideSettings, UndoAndRedoLeaveWhatIsNoUndoStepAsItIs)
{
    auto& actions = document.getActionManager();
    const bool trackEdit = juce::String (GetParam()) == "track content";
    named ("A").setNote (1, 50, noteData(), false);

    // The edit: a note in A, or the pattern's length.
    if (trackEdit)
    {
        auto action = std::make_unique<NonRecoverableTrackContnetChangeAction> (&document, pattern->getUuid());
        action->captureBefore (named ("A"));
        named ("A").setNote (3, 40, noteData(), true);
        action->captureAfter (named ("A"));
        actions.perform (std::move (action));
    }
    else
    {
        auto action = std::make_unique<NonRecoverablePatternChangeAction> (&document, pattern->getUuid());
        action->captureBefore (*pattern);
        pattern->setNumBeats (4);
        action->captureAfter (*pattern);
        actions.perform (std::move (action));
    }

    // Looks up "Kick" because A is renamed before the undo runs.
    const auto done = [&]
    {
        return trackEdit ? named ("Kick").getNoteEvent (3, 40).present : pattern->getNumBeats() == 4;
    };

    // Packs every piece of state that is no undo step into one string, so a single comparison
    // catches a change to any of them.
    const auto settings = [this]
    {
        const auto& a = named ("Kick");
        juce::String scale;
        a.getLockedScaleName (&scale);
        return pattern->getName() + " last " + juce::String (pattern->lastSelectedTrack == a.getUuid() ? 1 : 0) + " "
               + a.getName() + " m" + juce::String (a.getMute()) + " s" + juce::String (a.getSolo()) + " r"
               + juce::String (a.getRec()) + " sel" + juce::String ((int) a.isSelected()) + " h" + juce::String (a.trackHeight)
               + " step" + juce::String ((int) a.stepView) + " zoom" + juce::String (a.verticalZoom) + " lanes"
               + juce::String ((int) a.showDetailView) + " fold" + juce::String ((int) a.foldMidiNote) + " scale " + scale
               + " note selected " + juce::String ((int) a.getNoteEvent (1, 50).selected);
    };

    // Then, with no undo step, everything that is none.
    auto& a = named ("A");
    // These changes are made after the edit and carry no undo step, so undo and redo must leave
    // all of them alone.
    pattern->setName ("Verse");
    a.setName ("Kick");
    a.setMute (1);
    a.setSolo (1);
    pattern->selectTrack (&a, false, false);
    a.trackHeight = 50;
    a.stepView = false;
    a.verticalZoom = 1.5;
    a.showDetailView = true;
    a.foldMidiNote = true;
    a.lockScale (2, ScaleMananger::getInstance().scales.front(), false);
    a.selectNote (1, 50);
    // Snapshot of the settings before undo and redo, compared after each.
    const auto changed = settings();

    actions.undo();
    EXPECT_FALSE (done());
    EXPECT_EQ (settings(), changed) << "after the undo";
    actions.redo();
    EXPECT_TRUE (done());
    EXPECT_EQ (settings(), changed) << "after the redo";
}

// Runs the test once with a track content edit and once with a pattern length edit.
INSTANTIATE_TEST_SUITE_P (Edits, PatternUndoBesideSettings, ::testing::Values ("track content", "pattern length"));

// A track or pattern that an undo takes away comes back with a redo as it was when it left, with
// the name given after it was added and the notes selected then.
TEST_F (PatternOps, ARedoBringsBackATrackOrPatternWithItsNewName)
{
    auto& actions = document.getActionManager();
    const auto added = pattern->addNewTrack ("E");
    actions.perform (std::make_unique<TrackAdditionAction> (&document, pattern->getUuid(),
                                                            *pattern->findTrackByUuid (added.first), added.second));
    // The rename and the pattern changes below happen after their actions were performed. The redo
    // must still bring back these later names and the selected note.
    named ("E").setName ("Snare");
    auto* newPattern = document.addNewPattern();
    const auto patternUuid = newPattern->getUuid();
    actions.perform (std::make_unique<PatternAdditionAction> (&document, *newPattern, "end"));
    newPattern->setName ("Chorus");
    newPattern->getTracks().front()->setName ("Bass");
    newPattern->getTracks().front()->selectNote (8, 36);

    // The first undo takes away the pattern, the second the added track.
    actions.undo();
    actions.undo();
    EXPECT_EQ (names(), list ({ "A", "B", "C", "D" }));
    EXPECT_EQ (document.findPatternByUuid (patternUuid), nullptr);

    actions.redo();
    actions.redo();
    EXPECT_EQ (names(), list ({ "A", "B", "C", "D", "Snare" }));
    auto back = document.findPatternByUuid (patternUuid);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getName(), "Chorus");
    EXPECT_EQ (back->getTracks().front()->getName(), "Bass");
    EXPECT_TRUE (back->getTracks().front()->isNoteSelected (8, 36));
}

// What an undo or redo brings back is saved with the song, so a song saved in between is
// modified again afterwards, whatever kind of step it was.
TEST_F (PatternOps, EveryUndoAndRedoMarksASavedSongModified)
{
    // The temporary file's path is reused as a folder for the saved song.
    auto folder = juce::File::createTempFile ("undo-marks");
    folder.createDirectory();
    const auto file = folder.getChildFile ("song.sng");
    auto& actions = document.getActionManager();
    auto& a = named ("A");

    // Saving clears the modified flag, so each undo or redo that follows must set it again.
    const auto saved = [&]
    {
        ASSERT_TRUE (document.saveToFile (file, false));
        ASSERT_FALSE (document.isModified());
    };

    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<Action>()> makeChange;
    };

    // One case per kind of undo step; each lambda makes a change and returns the action that
    // records it.
    const std::vector<Case> cases {
        { "note range", [&]
          {
              auto action = std::make_unique<TrackRangeChangeAction> (&document, pattern->getUuid(), a.getUuid());
              action->captureBefore (a);
              a.setNoteRange (10, 20);
              action->captureAfter (a);
              return std::unique_ptr<Action> (std::move (action));
          } },
        { "modifier state", [&]
          {
              auto& gainModifier = *a.getModulators()[gain];
              auto action = std::make_unique<ModulationStateChangeAction> (&document, pattern->getUuid(), a.getUuid());
              action->captureBefore (gainModifier);
              auto state = gainModifier.createXml();
              // Raising the intensity by 0.25 guarantees the after-state differs from the
              // before-state.
              state->setAttribute ("intensity", gainModifier.getIntensity() + 0.25);
              gainModifier.restoreFromXml (*state);
              action->captureAfter (gainModifier);
              return std::unique_ptr<Action> (std::move (action));
          } },
        { "track content", [&]
          {
              auto action = std::make_unique<NonRecoverableTrackContnetChangeAction> (&document, pattern->getUuid());
              action->captureBefore (named ("A"));
              named ("A").setNote (2, 40, noteData(), true);
              action->captureAfter (named ("A"));
              return std::unique_ptr<Action> (std::move (action));
          } },
        { "track addition", [&]
          {
              const auto [uuid, following] = pattern->addNewTrack ("E");
              return std::unique_ptr<Action> (new TrackAdditionAction (&document, pattern->getUuid(),
                                                                       *pattern->findTrackByUuid (uuid), following));
          } },
        { "pattern length", [&]
          {
              auto action = std::make_unique<NonRecoverablePatternChangeAction> (&document, pattern->getUuid());
              action->captureBefore (*pattern);
              pattern->setNumBeats (pattern->getNumBeats() + 1);
              action->captureAfter (*pattern);
              return std::unique_ptr<Action> (std::move (action));
          } },
        { "song", [&]
          {
              auto action = std::make_unique<NonRecoverableSongChangeAction> (&document);
              action->captureBefore (document.getSong());
              // Inserts an instance of the pattern at song position 0.
              document.getSong().insertInstance (0, pattern);
              action->captureAfter (document.getSong());
              return std::unique_ptr<Action> (std::move (action));
          } },
    };

    // Each case is performed, saved, undone, saved again and redone. Both the undo and the redo
    // must leave the saved song modified.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        actions.perform (c.makeChange());

        saved();
        actions.undo();
        EXPECT_TRUE (document.isModified());

        saved();
        actions.redo();
        EXPECT_TRUE (document.isModified());
    }

    // Removes the temporary folder with the song saved in it.
    folder.deleteRecursively();
}
}

/*
 * Tests the arpeggiator insertion that the document's DefaultTimingGenerator runs through
 * putSequence. It checks how the centre and row notes follow a track's scale lock, where notes are
 * written and where the play head is sent, what values a written note carries, and how song mode
 * chooses the pattern instance the play head is measured from. It also checks that a run is one
 * undo step and that a run with nothing to insert changes nothing. Most cases reset to a new song,
 * set the generator's options, run putSequence and compare the track's notes step by step with an
 * expected map.
 */
#include "TrackTestSupport.h"

#include "chords/Scale.h"
#include "core/files/XmlText.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace TrackTest;

namespace
{
using StepNotes = std::map<int, std::set<int>>;   // step -> notes present

// Groups the (step, note) pairs of presentNotes into a map ordered by step, so a whole track
// compares in one EXPECT_EQ. A step with no notes has no entry.
StepNotes notesByStep (const Track& track)
{
    StepNotes result;
    for (auto [step, note] : presentNotes (track))
        result[step].insert (note);
    return result;
}

// Inclusive at both ends: range (55, 70) gives the sixteen numbers 55 to 70, and first > last
// gives an empty vector.
std::vector<int> range (int first, int last)
{
    std::vector<int> result;
    for (int n = first; n <= last; ++n)
        result.push_back (n);
    return result;
}

// The new song's "Track1" (8 beats, 4 steps a beat, note 36 on steps 0, 8, 16, 24) is the
// selected track of the current pattern. The arpeggiator starts with its defaults: one row
// (the centre), one note of one step on every step.
class ArpeggiatorTest : public ::testing::Test
{
protected:
    // Both accessors dereference without checking, so they need a current pattern that has a
    // selected track.
    Pattern& pattern() { return *document.getCurrentPattern(); }
    Track& track() { return *pattern().getSelectedTrack(); }
    DefaultTimingGenerator& generator() { return *document.arpeggiatorGenerator; }

    // A text snapshot of the track, used to compare the track before and after a run.
    juce::String trackText() { return XmlText::toText (*track().createXml (false)); }

    // From the cases: insertPosition 1 starts at the pattern's first step and 2 starts at the play
    // head's step. durationBeats -1 fills the whole pattern.
    void setOptions (int insertPosition, int durationBeats, bool clear, bool forward)
    {
        generator().insertPosition = insertPosition;
        generator().durationBeats = durationBeats;
        generator().clearBeforeInsertion = clear;
        generator().forwardPlayheadAfterInsertion = forward;
    }

    // A seek target no insertion produces, so a jump can be told from none.
    void parkPlayHead()
    {
        document.startBeat.store (-100.0);
        // Cleared so that a true value after a run can only come from the forward option.
        document.resetRequested.store (false);
    }

    void lockScale (int key, const juce::String& intervals)
    {
        // The scale is a comma list of steps above the key, so key 1 with "4,8" gives pitch
        // classes 1 and 5.
        track().lockScale (key, Scale ("test", intervals), false);
    }

    // A fresh document for each test. It holds the generator, the song, the action manager and the
    // play-head atomics that the tests read.
    TrevantDocument document;
};

//==============================================================================
TEST_F (ArpeggiatorTest, CentreAndRowNotesFollowTheScaleLock)
{
    // requested is the centre asked of the generator, and centre is what the document makes of it.
    // rows are the sixteen expected row notes, or none when the centre is outside the MIDI range.
    struct Case
    {
        const char* name;
        int requested;
        int key;                  // -1: no scale locked
        const char* intervals;
        int centre;
        std::vector<int> rows;
    };

    // The rows are eight notes below the centre, the centre, and seven above. With no scale, 63
    // gives 55 to 70. With a lock, the rows below are in-scale notes: for 127 under key 1 "4,8",
    // 127 has pitch class 7, so the centre falls to 125, the eight below run from 77 to 121, and
    // the seven above are 128 to 134.
    const std::vector<Case> cases {
        { "no scale", 63, -1, "", 63, range (55, 70) },
        // Pitch classes 1 and 5 only: 61 and 65 are two away from 63, the tie goes up.
        { "tie goes up", 63, 1, "4,8", 65, { 17, 25, 29, 37, 41, 49, 53, 61, 65, 73, 77, 85, 89, 97, 101, 109 } },
        { "nearest below", 64, 0, "2,2,1,2,2,2,1", 64, { 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67, 69, 71, 72, 74, 76 } },
        { "nearest above wins over farther below", 66, 0, "2,2,1,2,2,2,1", 67, { 53, 55, 57, 59, 60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79 } },
        { "rows below 0 kept as numbers", 3, -1, "", 3, range (-5, 10) },
        { "rows above 127 kept as numbers", 125, -1, "", 125, range (117, 132) },
        // Numbers past the MIDI range are taken as they come, without the scale test.
        { "nothing above in range: the one below", 127, 1, "4,8", 125, { 77, 85, 89, 97, 101, 109, 113, 121, 125, 128, 129, 130, 131, 132, 133, 134 } },
        { "nothing below in range: the one above", 0, 1, "4,8", 1, { -8, -7, -6, -5, -4, -3, -2, -1, 1, 5, 13, 17, 25, 29, 37, 41 } },
        { "a centre outside the MIDI range gives no rows", 200, -1, "", 200, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from a new song so the previous case's scale lock does not carry over.
        document.resetToNewSong();
        if (c.key >= 0)
            lockScale (c.key, c.intervals);
        // Only the field is set. The document works out the centre from it and from the lock each
        // time it is asked.
        generator().centreNote = c.requested;

        EXPECT_EQ (document.getArpeggiatorCentreNote(), c.centre);
        EXPECT_EQ (document.getArpeggiatorRowNotes(), c.rows);

        // The generator reaches both through its hooks.
        EXPECT_EQ (generator().fetchCentreNote(), c.centre);
        EXPECT_EQ (generator().fetchRowNotes(), c.rows);
    }

    // No selected track: no centre, no rows.
    pattern().lastSelectedTrack = {};
    // With no track selected, there is no lock to read. This shows as -1 and an empty row list.
    EXPECT_EQ (document.getArpeggiatorCentreNote(), -1);
    EXPECT_TRUE (document.getArpeggiatorRowNotes().empty());
}

//==============================================================================
TEST_F (ArpeggiatorTest, InsertionOptions)
{
    // generatedSteps get note 63, the default centre. keptKicks are the new song's note-36 steps
    // that survive the run, and startBeat is where the play head is sent.
    struct Case
    {
        const char* name;
        int insertPosition;
        int durationBeats;
        bool clear;
        bool forward;
        std::vector<int> generatedSteps;
        std::vector<int> keptKicks;
        double startBeat;     // -100: no jump
    };

    // From the play head's step 30, a full run wraps: 30, 31, then 0 to 29, all 32 steps.
    std::vector<int> fromPlayHead { 30, 31 };
    for (int s = 0; s < 30; ++s)
        fromPlayHead.push_back (s);

    // With forward on, startBeat is the end of the run, wrapped into the 8-beat pattern. Two beats
    // from 7.5 end at 9.5, which wraps to 1.5. A full pass from 7.5 ends at 7.5 again, and one
    // beat from 0 ends at 1.0. Clearing removes only the kicks inside the run, and a duration
    // longer than the pattern is cut to one pass.
    const std::vector<Case> cases {
        { "pattern start, full, clear, forward", 1, -1, true, true, range (0, 31), {}, 0.0 },
        { "pattern start, full, keep", 1, -1, false, false, range (0, 31), { 0, 8, 16, 24 }, -100.0 },
        { "pattern start, one beat, clear, forward", 1, 1, true, true, range (0, 3), { 8, 16, 24 }, 1.0 },
        // Play head at beat 7.5: step 30; two beats wrap past the end to step 5.
        { "play head, two beats, clear, forward", 2, 2, true, true, { 30, 31, 0, 1, 2, 3, 4, 5 }, { 8, 16, 24 }, 1.5 },
        { "play head, two beats, keep", 2, 2, false, false, { 30, 31, 0, 1, 2, 3, 4, 5 }, { 0, 8, 16, 24 }, -100.0 },
        { "play head, full, clear, forward", 2, -1, true, true, fromPlayHead, {}, 7.5 },
        { "longer than the pattern: one pass", 2, 16, true, true, fromPlayHead, {}, 7.5 },
        { "pattern start, longer than the pattern", 1, 128, true, true, range (0, 31), {}, 0.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        document.resetToNewSong();
        // This is the play head that insertPosition 2 measures from. At four steps a beat, 7.5
        // beats is step 30.
        document.audiblePosition.store (7.5);
        parkPlayHead();
        setOptions (c.insertPosition, c.durationBeats, c.clear, c.forward);

        generator().putSequence();

        StepNotes expected;
        for (int s : c.generatedSteps)
            expected[s].insert (63);
        for (int s : c.keptKicks)
            expected[s].insert (36);
        EXPECT_EQ (notesByStep (track()), expected);

        EXPECT_DOUBLE_EQ (document.startBeat.load(), c.startBeat);
        // resetRequested matches the forward option in every case.
        EXPECT_EQ (document.resetRequested.load(), c.forward);
        // The history holds exactly one action after each case, so resetToNewSong leaves it empty
        // before the run.
        EXPECT_EQ (document.getActionManager().getNumActions(), 1);
        EXPECT_TRUE (document.isModified());

        // The new notes are playing: the schedule was rebuilt.
        EXPECT_EQ (track().getScheduleSize(), (int) (c.generatedSteps.size() + c.keptKicks.size()));
    }
}

TEST_F (ArpeggiatorTest, WrittenNotesCarryTheGeneratedValues)
{
    // One beat from the pattern start with clearing and no move of the play head, so step 2 falls
    // inside the run.
    setOptions (1, 1, true, false);
    generator().putSequence();

    const auto& cell = track().getNoteEvent (2, 63);
    ASSERT_TRUE (cell.present);
    EXPECT_FLOAT_EQ (cell.velocity, document.defaultVelocity);
    // At the default four steps a beat, 240 ticks is one step of a 960-tick beat.
    EXPECT_EQ (cell.durationTick, 240);
    EXPECT_EQ (cell.substepDiv, 1);
    EXPECT_TRUE (cell.ssDivMethod);
    EXPECT_FALSE (cell.selected);
    EXPECT_FALSE (cell.muted);
    EXPECT_FLOAT_EQ (cell.probability, 1.0f);
    // Every additive velocity offset is zero.
    for (float offset : cell.deltaVelRelAdditive)
        EXPECT_EQ (offset, 0.0f);
}

TEST_F (ArpeggiatorTest, SongModeMeasuresThePlayHeadFromThePatternsInstance)
{
    // An 8-beat pattern placed first, so the current pattern's instances start at beats 8 and 16.
    auto intro = std::make_shared<Pattern> (&document, "Intro", 8);
    auto& song = document.getSong();
    song.insertInstance (0, intro);                          // 0 .. 8
    song.insertInstance (1, document.getCurrentPattern());   // 8 .. 16
    song.insertInstance (2, document.getCurrentPattern());   // 16 .. 24, selected
    // Song mode: the play head is read on the song's timeline, so it must be mapped into an
    // instance of the pattern.
    document.patternMode.store (false);
    setOptions (2, 1, true, true);

    // The selected instance counts, though another plays the pattern earlier.
    document.audiblePosition.store (16.0 + 2.25);
    parkPlayHead();
    // 2.25 beats into the instance at 16 is step 9. One beat covers steps 9 to 12, the kick at 8
    // lies outside the run and stays, and the play head is sent to the end of step 12, which is 16
    // + 13/4.
    generator().putSequence();
    EXPECT_EQ (notesByStep (track()),
               (StepNotes { { 0, { 36 } }, { 8, { 36 } }, { 9, { 63 } }, { 10, { 63 } }, { 11, { 63 } },
                            { 12, { 63 } }, { 16, { 36 } }, { 24, { 36 } } }));
    EXPECT_DOUBLE_EQ (document.startBeat.load(), 16.0 + 13.0 / 4.0);

    // With no selected instance of the pattern, its first one counts.
    song.selectInstance (song.getInstances().front().instanceUuid);
    // Intro is now selected, so the pattern's first instance, at 8, counts. Beat 12 is 4 beats
    // into it, which is step 16. The run covers steps 16 to 19 and ends at 8 + 20/4.
    document.audiblePosition.store (8.0 + 4.0);
    parkPlayHead();
    generator().putSequence();
    EXPECT_TRUE (notesByStep (track()).at (16).count (63));
    EXPECT_DOUBLE_EQ (document.startBeat.load(), 8.0 + 20.0 / 4.0);
    // Two runs that changed the track make two actions.
    EXPECT_EQ (document.getActionManager().getNumActions(), 2);

    // A pattern in no instance: nothing happens.
    song.clear();
    // The snapshot is taken after the song is emptied, so the comparison covers only the third
    // run.
    const auto before = trackText();
    parkPlayHead();
    generator().putSequence();
    EXPECT_EQ (trackText(), before);
    EXPECT_DOUBLE_EQ (document.startBeat.load(), -100.0);
    EXPECT_FALSE (document.resetRequested.load());
    EXPECT_EQ (document.getActionManager().getNumActions(), 2);
}

TEST_F (ArpeggiatorTest, OctaveUnisonWritesEachNoteOnceWithItsOctave)
{
    struct Case
    {
        // centre is the requested note. notes is the set expected on each of the first four steps.
        int centre;
        std::set<int> notes;
    };

    // The octave above is added only while it stays within 127: 115 also gets 127, but 116 would
    // need 128 and sounds alone.
    const std::vector<Case> cases {
        { 63, { 63, 75 } },
        { 115, { 115, 127 } },
        { 116, { 116 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.centre);
        document.resetToNewSong();
        generator().octaveUnison = true;
        generator().centreNote = c.centre;
        setOptions (1, 1, true, false);

        generator().putSequence();

        const auto written = notesByStep (track());
        // The run is one beat long, steps 0 to 3, and each of these steps holds the same notes.
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ (written.at (s), c.notes);
        // The schedule holds four steps times the notes per step, plus the kicks at 8, 16 and 24
        // that the clear did not reach.
        EXPECT_EQ (track().getScheduleSize(), 4 * (int) c.notes.size() + 3);
    }

    generator().octaveUnison = false;
}

//==============================================================================
TEST (Arpeggiator, NothingToInsertChangesNothing)
{
    // Each case breaks one thing the run needs, in a fresh document: a centre past 127, no
    // row-note hook, no selected track, or no current pattern.
    struct Case
    {
        const char* name;
        std::function<void (TrevantDocument&)> prepare;
    };

    const std::vector<Case> cases {
        { "centre outside the MIDI range", [] (TrevantDocument& d) { d.arpeggiatorGenerator->centreNote = 200; } },
        { "row-note hook unset", [] (TrevantDocument& d) { d.arpeggiatorGenerator->rowNotesSource = nullptr; } },
        { "no selected track", [] (TrevantDocument& d) { d.getCurrentPattern()->lastSelectedTrack = {}; } },
        { "no current pattern", [] (TrevantDocument& d) { d.setCurrentPattern (nullptr); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TrevantDocument document;
        // The track is taken before prepare runs, because the last case removes the current
        // pattern.
        auto track = document.getCurrentPattern()->getTracks().front();
        const auto before = XmlText::toText (*track->createXml (false));
        // Records the track's info notifications. They must stay empty when nothing is written.
        RecordingTrackListener listener;
        track->addInfoListener (&listener);

        c.prepare (document);
        document.startBeat.store (-100.0);
        document.resetRequested.store (false);

        document.arpeggiatorGenerator->putSequence();

        EXPECT_EQ (XmlText::toText (*track->createXml (false)), before);
        // Still only the new song's four kicks.
        EXPECT_EQ (track->getScheduleSize(), 4);
        EXPECT_EQ (document.getActionManager().getNumActions(), 0);
        EXPECT_FALSE (document.isModified());
        EXPECT_DOUBLE_EQ (document.startBeat.load(), -100.0);
        EXPECT_FALSE (document.resetRequested.load());
        EXPECT_TRUE (listener.calls.empty());
        // Detached before the listener is destroyed, since the listener was declared after the
        // document.
        track->removeInfoListener (&listener);
    }
}

TEST_F (ArpeggiatorTest, OneUndoStepRestoresTheTrack)
{
    const auto before = trackText();
    const auto trackUuid = track().getUuid();
    RecordingTrackListener listener;
    track().addInfoListener (&listener);

    setOptions (1, -1, true, true);
    generator().putSequence();

    // A single layout notification covers the whole run, not one per note.
    EXPECT_EQ (listener.calls, (std::vector<int> { TrackInfoFlag::layout }));
    track().removeInfoListener (&listener);

    const auto after = trackText();
    ASSERT_NE (after, before);
    ASSERT_EQ (document.getActionManager().getNumActions(), 1);

    // The same run again changes nothing and is not worth a second step.
    generator().putSequence();
    EXPECT_EQ (trackText(), after);
    EXPECT_EQ (document.getActionManager().getNumActions(), 1);

    // Undo keeps the track's uuid and brings back its text, the four kicks and a schedule of four.
    document.getActionManager().undo();
    EXPECT_EQ (track().getUuid(), trackUuid);
    EXPECT_EQ (trackText(), before);
    EXPECT_EQ (notesByStep (track()), (StepNotes { { 0, { 36 } }, { 8, { 36 } }, { 16, { 36 } }, { 24, { 36 } } }));
    EXPECT_EQ (track().getScheduleSize(), 4);

    // Redo brings back exactly the text the run produced.
    document.getActionManager().redo();
    EXPECT_EQ (trackText(), after);
}

TEST_F (ArpeggiatorTest, SeededRunsWriteWhatTheGeneratorGives)
{
    // Durations 2, 1, 2, 1 ... from slot 0: slots 1, 4, 7, 10 and 13 start nothing.
    generator().durationPattern.fillFromLengths ({ 2, 1 });
    generator().divisionWeights = { 1.0, 1.0, 0.5, 0.0, 0.25, 0.0, 0.0, 1.0 };
    generator().arpeggioPattern.clear();
    // Slot n turns on cell 6 + n % 3 and cell 10, so every slot has two cells on.
    for (int slot = 0; slot < 16; ++slot)
    {
        generator().arpeggioPattern.cells[(size_t) slot][(size_t) (6 + slot % 3)] = ArpegioPattern::cellOn;
        generator().arpeggioPattern.cells[(size_t) slot][10] = ArpegioPattern::cellOn;
    }

    // A reference with the same settings and seed draws the same divisions in the same order.
    DefaultTimingGenerator reference;
    reference.durationPattern = generator().durationPattern;
    reference.divisionWeights = generator().divisionWeights;
    reference.arpeggioPattern = generator().arpeggioPattern;
    // Both generators are seeded after the patterns are copied, and before either draws.
    generator().setRandomSeed (1234);
    reference.setRandomSeed (1234);

    struct Case
    {
        int stepsPerBeat;
        int playHeadStep;                        // at beat 7.5
        std::map<double, int> ticksOfDuration;   // duration in steps -> durationTick
    };

    // 7.5 x 7 = 52.5: the play head's step rounds halves away from zero. 960 / 7 = 137.14...:
    // lengths are truncated to whole ticks.
    for (const Case& c : { Case { 4, 30, { { 1.0, 240 }, { 2.0, 480 } } },
                           Case { 7, 53, { { 1.0, 137 }, { 2.0, 274 } } } })
    {
        SCOPED_TRACE (c.stepsPerBeat);
        document.resetToNewSong();
        // At seven steps a beat, the 8-beat pattern has 56 steps.
        track().setSubdivision (c.stepsPerBeat);
        const int numSteps = track().getNumSteps();
        const auto rows = document.getArpeggiatorRowNotes();

        // Insert from the play head (beat 7.5) so the run starts late and wraps.
        document.audiblePosition.store (7.5);
        // The play head's step is given in each case rather than computed, so the rounding rule is
        // fixed by the test.
        const int start = c.playHeadStep;
        // From the play head, the whole pattern, clearing, and no move of the play head.
        setOptions (2, -1, true, false);
        generator().putSequence();

        StepNotes expected;
        int written = 0;
        for (int i = 0; i < numSteps; ++i)
        {
            // Visits every step once from the play head, wrapping past the end the way the run
            // does.
            const int step = (start + i) % numSteps;
            const auto generated = reference.generate (step, rows);
            // A subdivision of 0 marks a step where nothing starts; such a step is neither written
            // nor counted.
            if (generated.subdivision == 0)
                continue;

            for (int note : generated.notes)
            {
                expected[step].insert (note);
                const auto& cell = track().getNoteEvent (step, note);
                ASSERT_TRUE (cell.present) << "step " << step << " note " << note;
                // at() throws on a duration the case does not list, which fails the test.
                EXPECT_EQ (cell.durationTick, c.ticksOfDuration.at (generated.durationSteps));
                EXPECT_EQ (cell.substepDiv, generated.subdivision);
            }
            ++written;

            // Nothing starts where the duration pattern has no length.
            EXPECT_NE (step % 16 % 3, 1);
        }

        EXPECT_EQ (notesByStep (track()), expected);
        // More than a third of the steps start notes, so the run is far from empty.
        EXPECT_GT (written, numSteps / 3);
    }
}
}

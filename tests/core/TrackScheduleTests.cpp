/*
 * Exercises how a Track turns its notes into a timed schedule of ScheduledNote entries, and how
 * that schedule reacts to sub-note settings, the gate, shift and gain modifiers, bypass groups and
 * edits. The fixture supplies a track with its pattern and document. Notes are set either with
 * setNote, which rebuilds at once, or with setNoteWithoutUpdate followed by an explicit
 * updateSchedule. Entries are read either as a flat copy of the schedule or per step-and-note cell
 * through getNumScheduleEntries and getScheduleEntry, and a long randomized run checks that those
 * cell references stay consistent with the live schedule. Later tests cover knob gestures with
 * undo, lane flashing, muting, random fill, meta info and the painted overlay.
 */
#include "TrackTestSupport.h"

#include "core/model/TrackActions.h"
#include "core/files/XmlText.h"

#include <random>

using namespace TrackTest;

namespace
{
using TrackSchedule = TrackFixture;

// Gathers the entries of one step-and-note cell in index order, so a test can check the sub-notes
// of one note without scanning the whole schedule.
std::vector<ScheduledNote> entriesOf (const Track& track, int step, int note)
{
    std::vector<ScheduledNote> result;
    for (int j = 0; j < track.getNumScheduleEntries (step, note); ++j)
        result.push_back (track.getScheduleEntry (step, note, j));
    return result;
}
}

TEST_F (TrackSchedule, SubNotesDivideTheStepOrTheNotesOwnLength)
{
    // Each case pairs a sub-note count and division method with the expected first time, spacing
    // and length; step 2 starts at 0.5 because a step spans 0.25, and 480 ticks give a note length
    // of 0.5.
    struct Case { int subNotes; bool byNoteLength; int ticks; double firstTime, spacing, length; };
    // Dividing by the note's own length splits 0.5, so 3 sub-notes give 0.5 / 3 = 1/6 each;
    // dividing by the step splits 0.25, so 7 sub-notes give 0.25 / 7 = 1/28.
    const Case cases[] = {
        { 3, true, 480, 0.5, 1.0 / 6.0, 1.0 / 6.0 },
        { 3, false, 480, 0.5, 1.0 / 12.0, 1.0 / 12.0 },
        { 1, true, 480, 0.5, 0.0, 0.5 },       // a single note keeps its own length either way
        { 1, false, 480, 0.5, 0.0, 0.5 },
        { 2, true, 240, 0.5, 0.125, 0.125 },
        { 7, false, 240, 0.5, 1.0 / 28.0, 1.0 / 28.0 },
    };

    for (auto& c : cases)
    {
        // The same cell is overwritten each round, so the schedule holds only this case's
        // sub-notes.
        auto data = noteData (0.8f, c.ticks);
        data.substepDiv = c.subNotes;
        data.ssDivMethod = c.byNoteLength;
        track->setNote (2, 60, data, false);

        const auto entries = track->getScheduleCopy();
        ASSERT_EQ ((int) entries.size(), c.subNotes);

        for (int j = 0; j < c.subNotes; ++j)
        {
            EXPECT_NEAR (entries[(size_t) j].time, c.firstTime + j * c.spacing, 1e-12) << c.subNotes << c.byNoteLength;
            EXPECT_NEAR (entries[(size_t) j].length, c.length, 1e-12);
            // Only the first sub-note carries the first-substep flag, and all of them share serial
            // 0 because they come from one note.
            EXPECT_EQ (entries[(size_t) j].isFirstSubstep, j == 0);
            EXPECT_EQ (entries[(size_t) j].noteSerial, 0);
            EXPECT_FLOAT_EQ (entries[(size_t) j].velocity, 0.8f);
        }

        // The per-cell count agrees with the flat schedule.
        EXPECT_EQ (track->getNumScheduleEntries (2, 60), c.subNotes);
    }
}

TEST_F (TrackSchedule, SubNoteVelocitiesAreOffsetAndClamped)
{
    auto data = noteData (0.9f);
    data.substepDiv = 3;
    // Offsets add to the base 0.9 and the sum is clamped to 0..1: 0.9 + 0.2 = 1.1 gives 1.0, 0.9 −
    // 1.0 gives 0.0, and 0.9 − 0.4 gives 0.5.
    data.deltaVelRelAdditive[0] = 0.2f;
    data.deltaVelRelAdditive[1] = -1.0f;
    data.deltaVelRelAdditive[2] = -0.4f;
    track->setNote (0, 60, data, false);

    const auto entries = entriesOf (*track, 0, 60);
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_FLOAT_EQ (entries[0].velocity, 1.0f);
    EXPECT_FLOAT_EQ (entries[1].velocity, 0.0f);
    EXPECT_FLOAT_EQ (entries[2].velocity, 0.5f);
    // The clamping touches only the scheduled entries; the note's own modulated velocity stays
    // 0.9.
    EXPECT_FLOAT_EQ (track->getNoteEvent (0, 60).modulatedVelocity, 0.9f);
}

TEST_F (TrackSchedule, EqualTimesKeepBuildOrderAndSerialsSkipMutedAndGatedNotes)
{
    auto muted = noteData();
    muted.muted = true;

    // Note 64 is set before 60 on the same step, yet the schedule lists 60 first, so notes of one
    // step are built in ascending pitch and entries at equal times keep that order.
    track->setNoteWithoutUpdate (0, 64, noteData());
    track->setNoteWithoutUpdate (0, 60, noteData());
    track->setNoteWithoutUpdate (0, 62, muted);
    track->setNoteWithoutUpdate (1, 50, noteData());
    track->getModulators()[shift]->setIntensity (-1.0);     // step 1 moves back onto step 0
    // With intensity −1 every note moves back one step: the step 0 notes land at −0.25 and note 50
    // lands at 0.0.
    track->updateSchedule (true);

    const auto entries = track->getScheduleCopy();
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].note, 60);
    EXPECT_EQ (entries[1].note, 64);
    EXPECT_EQ (entries[2].note, 50);
    EXPECT_DOUBLE_EQ (entries[0].time, -0.25);
    // Serials count scheduled notes in build order; the muted 62 gets no entry and no serial, so
    // 64 takes 1 and 50 takes 2.
    EXPECT_EQ (entries[0].noteSerial, 0);
    EXPECT_EQ (entries[1].noteSerial, 1);
    EXPECT_EQ (entries[2].noteSerial, 2);
    EXPECT_EQ (track->getNumScheduleEntries (0, 62), 0);

    // A gate dropping everything on step 0 leaves the serials to the notes after it.
    track->getModulators()[shift]->setIntensity (0.0);
    track->getModulators()[gate]->setIntensity (1.0);
    // Calling setBypassGroup rebuilds the schedule, so the new gate and shift intensities take
    // effect.
    track->setBypassGroup (2, false, false);
    EXPECT_EQ (track->getScheduleSize(), 0);
    EXPECT_TRUE (track->getNoteEvent (0, 60).gated);
    EXPECT_FALSE (track->getNoteEvent (0, 62).gated);      // muted by the user: not run through the chain
}

TEST_F (TrackSchedule, SerialsWrapAt4096)
{
    auto& big = *addTrack (40, "Big");      // 160 steps
    const int notesPerStep = 26;            // 4160 notes

    for (int s = 0; s < big.getNumSteps(); ++s)
        for (int n = 0; n < notesPerStep; ++n)
            big.setNoteWithoutUpdate (s, n, noteData());

    // One rebuild assigns serials to all 4160 notes in step-then-pitch order.
    big.updateSchedule (true);

    const int index4096 = 4096;
    // Build index 4096 is step 157, note 14 (157 × 26 = 4082, plus 14); its serial wraps to 0
    // while the note before it holds 4095, so serials run modulo 4096.
    const int step = index4096 / notesPerStep, note = index4096 % notesPerStep;
    EXPECT_EQ (big.getScheduleEntry (step, note, 0).noteSerial, 0);
    EXPECT_EQ (big.getScheduleEntry (0, 0, 0).noteSerial, 0);
    EXPECT_EQ (big.getScheduleEntry (step, note - 1, 0).noteSerial, 4095);
    // Wrapping the serials drops no entries: all 160 × 26 notes stay scheduled.
    EXPECT_EQ (big.getScheduleSize(), 160 * notesPerStep);
}

TEST_F (TrackSchedule, BypassAllSchedulesEveryUnmutedNoteAtItsStepUnchanged)
{
    track->getModulators()[gate]->setIntensity (1.0);
    track->getModulators()[shift]->setIntensity (1.0);
    track->getModulators()[gain]->setIntensity (1.0);
    track->setNote (3, 60, noteData (0.4f, 240), false);
    // With gate, shift and gain at full intensity the gate removes the note, so the schedule
    // starts empty.
    EXPECT_EQ (track->getScheduleSize(), 0);

    // The document-wide bypass takes effect only through the pattern's rebuild of every schedule.
    document.bypassAllMod.store (true);
    pattern->rebuildAllSchedules();

    const auto entries = track->getScheduleCopy();
    ASSERT_EQ (entries.size(), 1u);
    // Time 0.75 for step 3, length 0.25 for 240 ticks and velocity 0.4 show the note passes with
    // no modifier applied, and it is no longer marked gated.
    EXPECT_DOUBLE_EQ (entries[0].time, 0.75);
    EXPECT_DOUBLE_EQ (entries[0].length, 0.25);
    EXPECT_FLOAT_EQ (entries[0].velocity, 0.4f);
    EXPECT_FALSE (track->getNoteEvent (3, 60).gated);
}

TEST_F (TrackSchedule, BypassGroupsSwitchKindsOfModifiers)
{
    RecordingTrackListener listener;
    track->addInfoListener (&listener);
    track->getModulators()[shift]->setIntensity (1.0);     // +1 step
    track->getModulators()[gain]->setIntensity (-0.5);     // half the velocity
    track->setNote (0, 60, noteData (0.8f), false);

    // Groups 0, 1 and 2 hold velocity, timing and generic modifiers, and with all set every group
    // takes the given state; time 0.0 means the +1 step shift is bypassed and 0.25 that it
    // applies, velocity 0.4 that gain halves 0.8.
    struct Case { int group; bool on; bool all; bool velocity, timing, generic; double time; float velocityOut; };
    const Case cases[] = {
        { 1, true, false, false, true, false, 0.0, 0.4f },
        { 1, false, false, false, false, false, 0.25, 0.4f },
        { 0, true, false, true, false, false, 0.25, 0.8f },
        { 2, true, true, true, true, true, 0.0, 0.8f },
        { 1, false, true, false, false, false, 0.25, 0.4f },
    };

    for (auto& c : cases)
    {
        // setBypassGroup returns false in each of these cases.
        EXPECT_FALSE (track->setBypassGroup (c.group, c.on, c.all));
        EXPECT_EQ (track->getBypassGroup (0), c.velocity);
        EXPECT_EQ (track->getBypassGroup (1), c.timing);
        EXPECT_EQ (track->getBypassGroup (2), c.generic);

        const auto entries = track->getScheduleCopy();
        ASSERT_EQ (entries.size(), 1u);
        EXPECT_DOUBLE_EQ (entries[0].time, c.time);
        EXPECT_FLOAT_EQ (entries[0].velocity, c.velocityOut);
        EXPECT_EQ (listener.calls.back(), TrackInfoFlag::modifiers);
    }

    // The listener gets one notification per call, and bypass switching does not mark the document
    // modified.
    EXPECT_EQ (listener.calls.size(), std::size (cases));
    EXPECT_FALSE (document.isModified());
}

TEST_F (TrackSchedule, TheRefreshPatchesVelocitiesAndProbabilitiesInPlace)
{
    auto data = noteData (0.5f, 240);
    data.substepDiv = 2;
    data.deltaVelRelAdditive[1] = 0.1f;
    track->setNote (1, 60, data, false);
    track->setNote (1, 61, noteData (0.5f), false);
    // Times are recorded to prove the later edits patch values without moving any entry.
    const auto timesBefore = scheduledTimes (*track);

    // Setting the pitch velocity to 0.7 rewrites both sub-notes in place, giving 0.7 and 0.7 + 0.1
    // = 0.8, while note 61 keeps 0.5.
    track->setVelocityOfPitch (60, 0.7f);
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (scheduledTimes (*track), timesBefore);

    const auto entries = entriesOf (*track, 1, 60);
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_FLOAT_EQ (entries[0].velocity, 0.7f);
    EXPECT_FLOAT_EQ (entries[1].velocity, 0.8f);
    EXPECT_FLOAT_EQ (entriesOf (*track, 1, 61)[0].velocity, 0.5f);

    // The probability is stored as given, 1.5, but the scheduled entry clamps it to 1.0.
    track->setNoteProbability (1, 60, 1.5f);
    EXPECT_FLOAT_EQ (track->getNoteEvent (1, 60).probability, 1.5f);
    EXPECT_FLOAT_EQ (entriesOf (*track, 1, 60)[1].probability, 1.0f);

    // Replacing offset 1 with −0.2 gives 0.7 − 0.2 = 0.5.
    track->setSubNoteVelocityOffset (1, 60, 1, -0.2f);
    EXPECT_FLOAT_EQ (entriesOf (*track, 1, 60)[1].velocity, 0.5f);
    track->setSubNoteVelocityOffset (1, 60, 5, 0.3f);    // beyond the sub-notes: stored only
    EXPECT_FLOAT_EQ (track->getNoteEvent (1, 60).deltaVelRelAdditive[5], 0.3f);
}

TEST_F (TrackSchedule, AKnobGestureLeavesOneUndoStepThatRestoresTheStateBeforeIt)
{
    auto& actions = document.getActionManager();
    auto* shiftModifier = track->getModulators()[shift];
    track->setNote (0, 60, noteData(), false);
    // The modifier's XML before the gesture, compared against the state after undo.
    const auto before = XmlText::toText (*shiftModifier->createXml());

    RecordingTrackListener listener;
    track->addInfoListener (&listener);

    // Opening a gesture alone sends no notification.
    shiftModifier->notifyGestureBegin();
    EXPECT_TRUE (listener.calls.empty());
    shiftModifier->setIntensity (0.5);
    shiftModifier->notifyValueChanging();
    // Intensity 0.5 moves the note half of a 0.25 step, to 0.125.
    EXPECT_DOUBLE_EQ (track->getScheduleCopy()[0].time, 0.125);      // every change rebuilds at once
    shiftModifier->setIntensity (1.0);
    shiftModifier->notifyValueChanging();
    shiftModifier->notifyGestureEnd();

    // The whole gesture becomes one undo action, and the listener receives three notifications,
    // each with value 4.
    EXPECT_EQ (actions.getNumActions(), 1);
    EXPECT_EQ (listener.calls, (std::vector<int> { 4, 4, 4 }));
    EXPECT_TRUE (document.isModified());
    // The shift change flashes lane 1.
    EXPECT_TRUE (track->isLaneFlashActive());
    EXPECT_EQ (track->getFlashedLane(), 1);
    EXPECT_DOUBLE_EQ (track->getScheduleCopy()[0].time, 0.25);
    const auto after = XmlText::toText (*shiftModifier->createXml());

    // Undo restores the XML from before the gesture and the unshifted time 0.0; redo brings back
    // the full +1 step at 0.25.
    actions.undo();
    EXPECT_EQ (XmlText::toText (*shiftModifier->createXml()), before);
    EXPECT_DOUBLE_EQ (track->getScheduleCopy()[0].time, 0.0);

    actions.redo();
    EXPECT_EQ (XmlText::toText (*shiftModifier->createXml()), after);
    EXPECT_DOUBLE_EQ (track->getScheduleCopy()[0].time, 0.25);
}

TEST_F (TrackSchedule, AGestureThatChangesNothingRecordsNothingAndLeavesTheSongUnmodified)
{
    auto& actions = document.getActionManager();
    auto* gateModifier = track->getModulators()[gate];
    track->setNote (0, 60, noteData(), false);
    RecordingTrackListener listener;
    track->addInfoListener (&listener);

    // A press without a change, and a one-step control set to the value it had.
    gateModifier->notifyGestureBegin();
    gateModifier->notifyGestureEnd();
    gateModifier->notifyGestureBegin();
    // Setting the current value counts as no change.
    gateModifier->setIntensity (gateModifier->getIntensity());
    gateModifier->notifyGestureEnd();

    // Neither gesture leaves an undo action, a notification or a modified document.
    EXPECT_EQ (actions.getNumActions(), 0);
    EXPECT_TRUE (listener.calls.empty());
    EXPECT_FALSE (document.isModified());

    // The next gesture that does change something is recorded as before.
    gateModifier->notifyGestureBegin();
    gateModifier->setBypassed (true);
    gateModifier->notifyGestureEnd();
    EXPECT_EQ (actions.getNumActions(), 1);
    EXPECT_EQ (listener.calls, (std::vector<int> { 4 }));
    EXPECT_TRUE (document.isModified());
}

TEST_F (TrackSchedule, GestureEndsWithoutABeginAndRepeatedBeginsAreHandled)
{
    auto& actions = document.getActionManager();
    auto* gainModifier = track->getModulators()[gain];
    RecordingTrackListener listener;
    track->addInfoListener (&listener);

    // A gesture end without a begin is ignored.
    gainModifier->notifyGestureEnd();
    EXPECT_EQ (actions.getNumActions(), 0);
    EXPECT_TRUE (listener.calls.empty());
    EXPECT_FALSE (document.isModified());

    // A second begin replaces the open gesture: the undo step starts from the second begin.
    gainModifier->notifyGestureBegin();
    gainModifier->setIntensity (0.3);
    gainModifier->notifyGestureBegin();
    gainModifier->setIntensity (0.6);
    gainModifier->notifyGestureEnd();
    EXPECT_EQ (actions.getNumActions(), 1);

    // Undo returns to 0.3, the value when the second begin took its snapshot, not the value before
    // the first begin.
    actions.undo();
    EXPECT_DOUBLE_EQ (gainModifier->getIntensity(), 0.3);

    // Phase 4 is ignored apart from the flash.
    listener.calls.clear();
    // Flags 0 with phase 4 notify nothing.
    track->modulatorStateChanged (gainModifier, 0, 4);
    EXPECT_TRUE (listener.calls.empty());
}

TEST_F (TrackSchedule, LaneFlashFollowsTheFlags)
{
    // Pairs of flags and expected lane: bit 4 wins (4 and 7 give lane 2), then bit 1 (1 and 3 give
    // lane 1), and bit 2 alone gives lane 0.
    const std::pair<int, int> cases[] = { { 2, 0 }, { 1, 1 }, { 4, 2 }, { 7, 2 }, { 3, 1 } };

    for (auto [flags, lane] : cases)
    {
        track->modulatorStateChanged (track->getModulators()[gain], flags, 4);
        EXPECT_EQ (track->getFlashedLane(), lane) << flags;
    }
}

TEST_F (TrackSchedule, RestoringAnUnknownModifierChangesNothing)
{
    track->setNote (0, 60, noteData(), false);
    // Restoring state under an unknown uuid must leave the whole track XML identical.
    const auto before = XmlText::toText (*track->createXml (false));
    juce::XmlElement state ("Modulator");
    track->restoreModulatorState ("no-such-uuid", state);
    EXPECT_EQ (XmlText::toText (*track->createXml (false)), before);
}

TEST_F (TrackSchedule, MutingTheSelectionRebuildsAndMarksTheDocument)
{
    track->setNote (0, 60, selectedNote(), false);
    track->setNote (1, 62, noteData(), false);

    // Nothing is muted yet, so unmuting reports false and leaves the document unmodified.
    EXPECT_FALSE (track->unmuteSelectedNotes());
    EXPECT_FALSE (document.isModified());

    // Muting the selected note at step 0 leaves only note 62 at 0.25; a second mute finds nothing
    // to change and returns false.
    EXPECT_TRUE (track->muteSelectedNotes());
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (scheduledTimes (*track), (std::vector<std::pair<double, int>> { { 0.25, 62 } }));
    EXPECT_FALSE (track->muteSelectedNotes());

    // Unmuting brings back both entries.
    EXPECT_TRUE (track->unmuteSelectedNotes());
    EXPECT_EQ (track->getScheduleSize(), 2);
}

TEST_F (TrackSchedule, RandomFillPlacesSelectedNotesWithTheDefaultVelocity)
{
    // Probability 1.0 puts note 40 on every one of the 16 steps, each selected, 120 ticks long and
    // at the default velocity.
    track->fillNoteRandomly (40, 1.0f);
    EXPECT_EQ (presentNotes (*track).size(), 16u);
    EXPECT_FLOAT_EQ (track->getNoteEvent (5, 40).velocity, document.defaultVelocity);
    EXPECT_EQ (track->getNoteEvent (5, 40).durationTick, 120);
    EXPECT_TRUE (track->getNoteEvent (5, 40).selected);
    EXPECT_EQ (track->getScheduleSize(), 16);
    EXPECT_TRUE (document.isModified());

    auto& other = *addTrack (4);
    // Probability 0.0 places nothing.
    other.fillNoteRandomly (40, 0.0f);
    EXPECT_TRUE (presentNotes (other).empty());

    int placed = 0;
    for (int pass = 0; pass < 20; ++pass)
    {
        // Each pass clears the steps first, so the sum covers 20 × 16 = 320 chances; the wide
        // bounds around the expected 160 keep random variation from failing the test.
        other.clearSteps (0, -1);
        other.fillNoteRandomly (40, 0.5f);
        placed += (int) presentNotes (other).size();
    }
    EXPECT_GT (placed, 80);     // about 160 of 320
    EXPECT_LT (placed, 240);
}

TEST_F (TrackSchedule, MetaInfoListsTheStepWithItsUnmutedNotesAndAverageLength)
{
    auto muted = noteData (0.5f, 480);
    muted.muted = true;
    // Note 60 is 960 ticks (length 1.0), the muted 64 is 480 ticks (0.5), and 100 lies outside the
    // 0..99 range set below.
    track->setNoteWithoutUpdate (2, 60, noteData (0.5f, 960));
    track->setNoteWithoutUpdate (2, 64, muted);
    track->setNoteWithoutUpdate (2, 100, noteData (0.5f, 0));
    track->setNoteRange (0, 99);

    ModulatorMetaInfo meta;
    track->fillModulatorMetaInfo (2, meta);
    // The step set keeps 60 and the muted 64 but drops the out-of-range 100; the average (1.0 +
    // 0.5) / 2 = 0.75 includes the muted note.
    EXPECT_EQ (meta.stepNoteSet.size(), 2);
    EXPECT_TRUE (meta.unmutedNotes.contains (60));
    EXPECT_FALSE (meta.unmutedNotes.contains (64));
    EXPECT_DOUBLE_EQ (meta.averageLength, 0.75);

    // A step without notes gives an empty set and an average of 0.0.
    track->fillModulatorMetaInfo (3, meta);
    EXPECT_TRUE (meta.stepNoteSet.isEmpty());
    EXPECT_DOUBLE_EQ (meta.averageLength, 0.0);

    // Used notes likewise leave out notes outside the range.
    EXPECT_TRUE (track->getUsedNotes().contains (60));
    EXPECT_FALSE (track->getUsedNotes().contains (100));
}

//==============================================================================
// Cells refer only to entries of the live schedule, whatever happened to it before.
TEST_F (TrackSchedule, CellsNeverReferToEntriesOfAReplacedSchedule)
{
    // A fixed seed keeps the 3000 random edits the same on each run.
    std::mt19937 generator (1234);
    auto& t = *track;
    // Returns a value from 0 to n − 1.
    const auto pick = [&] (int n) { return (int) (generator() % (unsigned) n); };

    for (int round = 0; round < 3000; ++round)
    {
        const int step = pick (t.getNumSteps());
        // Limiting notes to 58..63 keeps the edits concentrated, so cells are often rewritten and
        // removed.
        const int note = 58 + pick (6);
        auto data = noteData (0.3f + 0.1f * (float) pick (5), 60 * pick (5));
        data.substepDiv = 1 + pick (7);
        data.ssDivMethod = pick (2) == 0;
        data.muted = pick (8) == 0;

        // The cases mix edits that rebuild the schedule with ones that do not, so cell references
        // must stay valid after either kind.
        switch (pick (12))
        {
            case 0:  t.setNote (step, note, data, false); break;
            case 1:  t.setNoteWithoutUpdate (step, note, data); break;
            case 2:  t.removeNote (step, note, false); break;
            case 3:  t.updateSchedule (pick (2) == 0); break;
            case 4:  t.clearSteps (step, pick (3)); break;
            case 5:  t.setNoteRange (55 + pick (6), 58 + pick (8)); break;
            case 6:  t.setSubstepCount (step, note, 1 + pick (7)); break;
            case 7:  t.setNoteProbability (step, note, 0.25f * (float) pick (5)); break;
            case 8:  t.setSubNoteVelocityOffset (step, note, pick (7), 0.1f); break;
            case 9:  t.setVelocityOfPitch (note, 0.6f); break;
            case 10: t.setSubdivision (1 + pick (8)); t.setNumBeats (4); break;
            default: t.setNumBeats (2 + pick (4)); break;
        }

        // Every live reference reads an entry of the current schedule of its own note.
        const auto schedule = t.getScheduleCopy();
        int live = 0;

        for (int s = 0; s < t.getNumSteps(); ++s)
        {
            for (int n = 0; n < Track::numNotes; ++n)
            {
                const int count = t.getNumScheduleEntries (s, n);
                ASSERT_LE (count, NoteData::maxSubNotes);
                live += count;

                for (int j = 0; j < count; ++j)
                {
                    const auto entry = t.getScheduleEntry (s, n, j);
                    ASSERT_EQ (entry.note, n);
                    // A cell entry counts as live only if an entry with the same time, note and
                    // serial exists in the schedule copy.
                    ASSERT_TRUE (std::any_of (schedule.begin(), schedule.end(), [&] (const ScheduledNote& e)
                                              { return e.time == entry.time && e.note == n && e.noteSerial == entry.noteSerial; }));
                }
            }
        }

        // References cannot outnumber schedule entries, so no cells point at entries left over
        // from an older schedule.
        ASSERT_LE (live, (int) schedule.size()) << round;
    }
}

//==============================================================================
namespace
{
// Counts pixels with any alpha, that is, anything drawn onto a cleared image.
int countDrawnPixels (const juce::Image& image)
{
    int drawn = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++drawn;
    return drawn;
}
}

TEST_F (TrackSchedule, TheOverlayDrawsCycleMarkersAndTheFlashingLaneCurve)
{
    // Painting steps 0 to 16 across 160 pixels makes each step 10 pixels wide.
    const juce::Rectangle<float> area (0.0f, 0.0f, 160.0f, 80.0f);
    juce::Image image (juce::Image::ARGB, 160, 80, true);

    {
        // Each Graphics lives in its own block so it is gone before the pixels are read.
        juce::Graphics g (image);
        track->paintModulatorOverlay (g, area, 0, 16);
    }
    EXPECT_EQ (countDrawnPixels (image), 0);    // nothing flashes

    // An interval of 4 from step 0 marks steps 0, 4, 8 and 12.
    track->showCycleMarkers (0, 4);
    {
        juce::Graphics g (image);
        track->paintModulatorOverlay (g, area, 0, 16);
    }
    // Markers point down at the top of steps 0, 4, 8 and 12, 10 pixels wide each.
    EXPECT_GT (image.getPixelAt (5, 3).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (45, 3).getAlpha(), 0);
    // x 15 lies inside step 1, which has no marker, and y 60 lies below the markers.
    EXPECT_EQ (image.getPixelAt (15, 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (5, 60).getAlpha(), 0);

    image.clear (image.getBounds());
    track->showCycleMarkers (0, 0);     // no markers for an interval of 0
    // Touching the gain modifier starts its lane flash, which draws the velocity curve.
    track->getModulators()[gain]->setIntensity (0.0);
    track->getModulators()[gain]->notifyTouched();
    {
        juce::Graphics g (image);
        track->paintModulatorOverlay (g, area, 0, 16);
    }
    // The velocity curve at the default velocity fills the lower part of the area only.
    const int curveY = (int) (80.0f - 80.0f * document.defaultVelocity);
    EXPECT_GT (image.getPixelAt (80, 75).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (80, curveY - 4).getAlpha(), 0);

    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        track->paintModulatorOverlay (g, area, 5, 5);   // no width per step: nothing
    }
    // A zero-width step range draws no markers and no curve.
    EXPECT_EQ (countDrawnPixels (image), 0);
}

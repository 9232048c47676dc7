/*
 * Exercises a Track's note grid through the TrackFixture: writing, removing and reading cells, the
 * schedule built from them, selection, and the move, resize, repeat and nudge gestures. Each test
 * edits the track and then checks three views of it side by side: the cells themselves, the listed
 * and used notes that the note range filters, and the schedule entries that playback reads. The
 * document's modified flag is checked too; as the assertions show, the last bool argument of
 * setNote and removeNote decides whether an edit marks it. Durations are in ticks at 960 a beat,
 * so one step of the 16-step track these tests start with is 240 ticks.
 */
#include "TrackTestSupport.h"

using namespace TrackTest;

namespace
{
using NoteEditing = TrackFixture;
using Cells = std::vector<std::pair<int, int>>;
}

TEST_F (NoteEditing, SetNoteListsNotesInsideTheRangeOnlyAndReplacesTheCell)
{
    // Pitch 100 lies outside 0..99, so the note written next is stored but is not listed, counted
    // as used or scheduled.
    track->setNoteRange (0, 99);
    track->setNote (3, 100, noteData (0.6f), false);

    // A cell hidden by the range still reads as present and keeps its data.
    EXPECT_TRUE (track->getNoteEvent (3, 100).present);
    EXPECT_TRUE (listedNotes (*track).empty());
    EXPECT_TRUE (track->getUsedNotes().isEmpty());
    EXPECT_EQ (track->getScheduleSize(), 0);
    // With false as its last argument, setNote leaves the document unmodified.
    EXPECT_FALSE (document.isModified());

    // Widening the range to take in pitch 100 lists and schedules the stored note without another
    // setNote call.
    track->setNoteRange (0, 127);
    EXPECT_EQ (listedNotes (*track), (Cells { { 3, 100 } }));
    EXPECT_FLOAT_EQ (track->getNoteEvent (3, 100).velocity, 0.6f);
    EXPECT_EQ (track->getScheduleSize(), 1);

    auto data = noteData (0.2f, 480);
    data.substepDiv = 2;
    // Two sub-notes give two schedule entries for the one cell, which replace its single entry;
    // true marks the document modified.
    track->setNote (3, 100, data, true);
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (track->getNoteEvent (3, 100).durationTick, 480);
    EXPECT_EQ (track->getScheduleSize(), 2);
}

TEST_F (NoteEditing, SetNoteWithoutUpdateLeavesTheScheduleToTheCaller)
{
    // Writes the cell and marks the document, but builds no schedule entry; updateSchedule must
    // follow before playback can see the note.
    track->setNoteWithoutUpdate (0, 60, noteData());
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (track->getScheduleSize(), 0);
    // The note is already listed even though nothing is scheduled for it.
    EXPECT_EQ (listedNotes (*track), (Cells { { 0, 60 } }));
    EXPECT_EQ (track->getNumScheduleEntries (0, 60), 0);

    track->updateSchedule (true);
    EXPECT_EQ (track->getNumScheduleEntries (0, 60), 1);
}

TEST_F (NoteEditing, RemovingTheLastNoteOfAPitchDropsItFromTheUsedNotes)
{
    // Two notes share pitch 36, so removing one of them keeps the pitch in the used notes.
    track->setNote (0, 36, noteData(), false);
    track->setNote (4, 36, noteData(), false);
    // Sets the flag directly on the stored cell through the pointer that findNoteEvent returns.
    track->findNoteEvent (4, 36)->selected = true;

    track->removeNote (0, 36, false);
    EXPECT_EQ (usedNotesOf (*track), (std::vector<int> { 36 }));
    EXPECT_FALSE (document.isModified());

    // This is the last note of the pitch: the used notes and the schedule both empty, and true
    // marks the document modified.
    track->removeNote (4, 36, true);
    EXPECT_TRUE (track->getUsedNotes().isEmpty());
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (track->getScheduleSize(), 0);
    EXPECT_TRUE (track->getNoteEvent (4, 36).selected);     // the rest of the cell stays

    track->removeNote (4, 36, true);    // already empty: nothing
}

// A cell is stored while it holds a note, or the selection flag a removed note keeps; reading
// and edits of empty cells store nothing, and a stored cell stays put while others come and go.
TEST_F (NoteEditing, CellsAreStoredOnlyWhileTheyHoldSomething)
{
    const Track& reader = *track;

    // On the fixture's fresh track every cell reads as absent, unselected and unscheduled, and
    // none of these reads may store a cell.
    for (int s = 0; s < track->getNumSteps(); ++s)
    {
        for (int n = 0; n < Track::numNotes; ++n)
        {
            EXPECT_FALSE (reader.getNoteEvent (s, n).present);
            EXPECT_EQ (track->findNoteEvent (s, n), nullptr);
            EXPECT_FALSE (track->isNoteSelected (s, n));
            EXPECT_EQ (track->getNumScheduleEntries (s, n), 0);
        }
    }

    // Each of these targets an absent cell or a track with no notes, so the stored-cell count must
    // stay at zero afterwards.
    track->selectNote (0, 60);
    track->setNoteProbability (0, 60, 0.5f);
    track->setSubNoteVelocityOffset (0, 60, 0, 0.5f);
    track->cycleSubstepCount (0, 60);
    track->setVelocityOfAllNotes (0.5f);
    EXPECT_EQ (track->getNumStoredCells(), 0u);

    track->setNote (0, 60, noteData(), false);
    // Keeps the stored cell's address to check that later inserts and a change of length leave it
    // in place.
    const auto* first = track->findNoteEvent (0, 60);
    for (int s = 1; s < track->getNumSteps(); ++s)
        track->setNoteWithoutUpdate (s, 60, noteData());
    // Lengthens the track after every step of pitch 60 holds a note; the first cell must still sit
    // at the same address.
    track->setNumBeats (16);
    EXPECT_EQ (track->findNoteEvent (0, 60), first);

    // Clears from step 2 for numSteps - 2 steps, which reaches the end of the track and leaves
    // only steps 0 and 1 stored.
    track->clearSteps (2, track->getNumSteps() - 2);
    EXPECT_EQ (track->getNumStoredCells(), 2u);
    track->selectNote (1, 60);

    track->removeNote (0, 60, false);       // nothing of it left to keep
    track->removeNote (1, 60, false);       // its flag stays
    EXPECT_EQ (track->getNumStoredCells(), 1u);
    EXPECT_TRUE (track->getNoteEvent (1, 60).selected);
    // The removed cell also keeps its other fields, here the velocity its note had.
    EXPECT_FLOAT_EQ (track->getNoteEvent (1, 60).velocity, 0.5f);

    // Dropping the last flag frees the cell; with no selection left, deleteSelectedNotes reports
    // nothing to do.
    track->clearNoteSelection();
    EXPECT_EQ (track->getNumStoredCells(), 0u);
    EXPECT_FALSE (track->deleteSelectedNotes());
}

TEST_F (NoteEditing, ChordsFillsAndPitchRemovals)
{
    // putChord writes one cell per pitch at step 2, each with the document's default velocity and
    // unselected, and schedules all three.
    track->putChord (2, { 60, 64, 67 }, 480);
    EXPECT_EQ (listedNotes (*track), (Cells { { 2, 60 }, { 2, 64 }, { 2, 67 } }));
    EXPECT_FLOAT_EQ (track->getNoteEvent (2, 64).velocity, document.defaultVelocity);
    EXPECT_EQ (track->getNoteEvent (2, 64).durationTick, 480);
    EXPECT_FALSE (track->getNoteEvent (2, 64).selected);
    EXPECT_EQ (track->getScheduleSize(), 3);

    // Writes pitch 36 on steps 1, 5, 9 and 13 of the 16; each note is selected and lasts 120
    // ticks, half a step.
    track->fillNotesEvery (36, 4, 1);
    for (int s : { 1, 5, 9, 13 })
    {
        const auto& cell = track->getNoteEvent (s, 36);
        EXPECT_TRUE (cell.present && cell.selected) << s;
        EXPECT_EQ (cell.durationTick, 120);
        EXPECT_FLOAT_EQ (cell.velocity, document.defaultVelocity);
    }
    // The 3 chord notes plus the 4 filled ones.
    EXPECT_EQ (presentNotes (*track).size(), 7u);

    track->fillNotesEvery (38, 4, 4);   // offset beyond the interval: nothing
    track->fillNotesEvery (38, 0, 0);   // no interval: nothing
    EXPECT_EQ (presentNotes (*track).size(), 7u);

    // Returns true while notes of the pitch were removed; the second call finds none. The chord's
    // pitches stay in the used notes.
    EXPECT_TRUE (track->removeNotesOfPitch (36));
    EXPECT_FALSE (track->removeNotesOfPitch (36));
    EXPECT_EQ (usedNotesOf (*track), (std::vector<int> { 60, 64, 67 }));
}

TEST_F (NoteEditing, ClearingStepsWrapsAndEmptiesTheWholeSchedule)
{
    // Clearing empty steps returns false and leaves the document unmodified.
    EXPECT_FALSE (track->clearSteps (14, 4));
    EXPECT_FALSE (document.isModified());

    for (int s : { 0, 1, 2, 13, 14, 15 })
        track->setNote (s, 50 + s, noteData(), false);

    // Four steps from step 14 wrap past the end of the 16: steps 14, 15, 0 and 1 are cleared, and
    // 2 and 13 stay. The whole schedule is emptied, including the entries of the notes that
    // remain.
    EXPECT_TRUE (track->clearSteps (14, 4));
    EXPECT_EQ (listedNotes (*track), (Cells { { 2, 52 }, { 13, 63 } }));
    EXPECT_EQ (usedNotesOf (*track), (std::vector<int> { 52, 63 }));
    EXPECT_EQ (track->getScheduleSize(), 0);
    EXPECT_EQ (track->getNumScheduleEntries (2, 52), 0);
    EXPECT_TRUE (document.isModified());

    // A count of -1 clears the whole track, but only of the notes the range 0..60 shows: pitch 52
    // goes and pitch 63 stays.
    track->setNoteRange (0, 60);
    EXPECT_TRUE (track->clearSteps (0, -1));
    EXPECT_EQ (presentNotes (*track), (Cells { { 13, 63 } }));   // hidden notes stay
}

TEST_F (NoteEditing, VelocitiesOfPitchesAndOfEveryNote)
{
    track->setNoteRange (0, 100);
    track->setNote (0, 127, noteData (0.1f), false);
    track->setNote (1, 60, noteData (0.1f), false);

    // No note has pitch 61, so nothing changes and the document stays unmodified.
    track->setVelocityOfPitch (61, 0.9f);
    EXPECT_FALSE (document.isModified());

    track->setVelocityOfAllNotes (1.5f);
    EXPECT_FLOAT_EQ (track->getNoteEvent (0, 127).velocity, 1.5f);     // every note, 127 and hidden ones too
    EXPECT_FLOAT_EQ (track->getNoteEvent (1, 60).velocity, 1.5f);
    // The cell holds 1.5, but its schedule entry is limited to 1.0. Entry 0 is pitch 60, the only
    // scheduled note, because 127 is outside the range.
    EXPECT_FLOAT_EQ (track->getScheduleCopy()[0].velocity, 1.0f);
    EXPECT_TRUE (document.isModified());
}

TEST_F (NoteEditing, ProbabilityAndOffsetsOfAbsentOrMutedNotes)
{
    // Neither call creates the absent cell or marks the document.
    track->setNoteProbability (0, 60, 0.5f);
    track->setSubNoteVelocityOffset (0, 60, 0, 0.5f);
    EXPECT_FALSE (track->getNoteEvent (0, 60).present);
    EXPECT_FALSE (document.isModified());

    auto muted = noteData();
    muted.muted = true;
    track->setNote (0, 60, muted, false);
    // The muted note takes the new probability and marks the document, yet it still has no
    // schedule entry.
    track->setNoteProbability (0, 60, 0.25f);
    EXPECT_FLOAT_EQ (track->getNoteEvent (0, 60).probability, 0.25f);
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (track->getScheduleSize(), 0);
}

TEST_F (NoteEditing, SubstepCountsRemakeTheNotesEntries)
{
    // One note at step 1, which starts at beat 0.25, lasting 480 ticks or half a beat.
    track->setNote (1, 60, noteData (0.5f, 480), false);

    struct Case { int count; bool byNoteLength; std::vector<double> times; double length; };
    // Splitting by step divides the step's 0.25 beat: a count of 3 puts starts 1/12 apart and a
    // count of 2 puts them 0.125 apart. A single sub-note keeps the whole 0.5 beat. Splitting by
    // note length divides the 0.5 beat: a count of 4 gives 0.125 each, starting at 0.25, 0.375,
    // 0.5 and 0.625.
    const Case cases[] = {
        { 3, false, { 0.25, 0.25 + 1.0 / 12, 0.25 + 2.0 / 12 }, 1.0 / 12 },
        { 2, false, { 0.25, 0.375 }, 0.125 },
        { 1, false, { 0.25 }, 0.5 },
        { 4, true, { 0.25, 0.375, 0.5, 0.625 }, 0.125 },
    };

    for (auto& c : cases)
    {
        // In these cases true splits by the note's length and false by the step.
        track->findNoteEvent (1, 60)->ssDivMethod = c.byNoteLength;
        track->setSubstepCount (1, 60, c.count);

        const auto entries = track->getScheduleCopy();
        ASSERT_EQ (entries.size(), c.times.size());
        // The entry count follows each new count, so the previous case's entries are replaced
        // rather than added to.
        ASSERT_EQ (track->getNumScheduleEntries (1, 60), c.count);

        for (size_t j = 0; j < entries.size(); ++j)
        {
            // Starts and lengths match to 1e-12, and getScheduleEntry by sub-note index returns
            // the same entries.
            EXPECT_NEAR (entries[j].time, c.times[j], 1e-12) << c.count;
            EXPECT_NEAR (entries[j].length, c.length, 1e-12) << c.count;
            EXPECT_EQ (track->getScheduleEntry (1, 60, (int) j).time, entries[j].time);
        }
    }

    // The count is 4 after the cases; cycling raises it by one and wraps from 7 back to 1.
    EXPECT_EQ (track->getNoteEvent (1, 60).substepDiv, 4);
    track->cycleSubstepCount (1, 60);
    EXPECT_EQ (track->getNoteEvent (1, 60).substepDiv, 5);
    track->findNoteEvent (1, 60)->substepDiv = 7;
    track->cycleSubstepCount (1, 60);
    EXPECT_EQ (track->getNoteEvent (1, 60).substepDiv, 1);

    track->setSubstepCount (1, 60, 8);      // outside 1..7: refused
    track->setSubstepCount (2, 60, 3);      // no note: nothing
    // Both refused calls leave a count of 1: the wrapped value on step 1, and the empty cell's
    // default on step 2.
    EXPECT_EQ (track->getNoteEvent (1, 60).substepDiv, 1);
    EXPECT_EQ (track->getNoteEvent (2, 60).substepDiv, 1);
}

TEST_F (NoteEditing, SelectionOperations)
{
    // Pitch 36 on all 16 steps, plus pitch 38 on step 0.
    for (int s = 0; s < 16; ++s)
        track->setNote (s, 36, noteData(), false);
    track->setNote (0, 38, noteData(), false);

    // As the visit below shows, this selects pitch 36 at steps 1, 5, 9 and 13 and leaves pitch 38
    // unselected.
    track->selectNotesEvery (4, 5, 36);
    Cells selected;
    // Visits the selected cells in step order and hands each one over as a writable reference.
    track->forEachSelectedNote ([&] (int s, int n, NoteEvent& cell)
    {
        EXPECT_TRUE (cell.selected);
        selected.emplace_back (s, n);
    });
    EXPECT_EQ (selected, (Cells { { 1, 36 }, { 5, 36 }, { 9, 36 }, { 13, 36 } }));
    EXPECT_TRUE (track->isNoteSelected (5, 36));
    EXPECT_FALSE (track->isNoteSelected (5, 37));

    track->selectNote (0, 38);
    track->selectNote (0, 39);      // absent: nothing
    EXPECT_TRUE (track->isNoteSelected (0, 38));
    EXPECT_FALSE (track->getNoteEvent (0, 39).selected);

    // Inverts only present cells: (0, 38) turns off, unselected pitch 36 notes such as step 0 turn
    // on, and selected ones such as step 1 turn off.
    track->invertNoteSelection();
    EXPECT_FALSE (track->isNoteSelected (0, 38));
    EXPECT_TRUE (track->isNoteSelected (0, 36));
    EXPECT_FALSE (track->isNoteSelected (1, 36));

    track->clearNoteSelection();
    selected.clear();
    track->forEachSelectedNote ([&] (int s, int n, NoteEvent&) { selected.emplace_back (s, n); });
    EXPECT_TRUE (selected.empty());
    // None of the selection changes marked the document modified.
    EXPECT_FALSE (document.isModified());
}

TEST_F (NoteEditing, DeletingTheSelectionKeepsNotesTheRangeHides)
{
    // Two selected notes, one of which the range 0..99 set below hides, and one unselected note.
    track->setNote (0, 60, selectedNote(), false);
    track->setNote (1, 100, selectedNote(), false);
    track->setNote (2, 61, noteData(), false);
    track->setNoteRange (0, 99);

    // Only the visible selected note at step 0 is removed; the hidden selected note at pitch 100
    // stays.
    EXPECT_TRUE (track->deleteSelectedNotes());
    EXPECT_EQ (presentNotes (*track), (Cells { { 1, 100 }, { 2, 61 } }));
    EXPECT_TRUE (document.isModified());

    // The flags stay on the removed cells: a second call reports them and removes nothing.
    EXPECT_TRUE (track->deleteSelectedNotes());
    EXPECT_EQ (presentNotes (*track).size(), 2u);

    track->clearNoteSelection();
    EXPECT_FALSE (track->deleteSelectedNotes());
}

TEST_F (NoteEditing, TogglingMuteOfTheSelection)
{
    auto muted = selectedNote();
    muted.muted = true;

    // In each case every selected note ends with the same state: all are muted when the unmuted
    // ones are at least as many as the muted ones, and otherwise all are unmuted.
    struct Case { std::vector<bool> mutedBefore; bool expectMuted; };
    const Case cases[] = {
        { { true, false }, true },          // a tie mutes
        { { true, true, false }, false },   // fewer unmuted ones: unmute
        { { false, false, true }, true },
    };

    for (auto& c : cases)
    {
        // Clears the whole track so that each case starts from its own notes only.
        track->clearSteps (0, -1);
        for (size_t i = 0; i < c.mutedBefore.size(); ++i)
            track->setNote ((int) i, 60, c.mutedBefore[i] ? muted : selectedNote(), false);

        EXPECT_TRUE (track->toggleMuteOfSelectedNotes());
        for (size_t i = 0; i < c.mutedBefore.size(); ++i)
            EXPECT_EQ (track->getNoteEvent ((int) i, 60).muted, c.expectMuted);
        // Muted notes have no schedule entries, so the schedule is empty when all are muted and
        // holds one entry per note otherwise.
        EXPECT_EQ (track->getScheduleSize(), c.expectMuted ? 0 : (int) c.mutedBefore.size());
    }

    track->clearNoteSelection();
    // With nothing selected, the toggle reports no change.
    EXPECT_FALSE (track->toggleMuteOfSelectedNotes());
}

TEST_F (NoteEditing, CombiningSelectedNotesOfOnePitch)
{
    // The first selected note of pitch 60: 120 ticks, 2 sub-notes, velocity 0.3.
    auto first = selectedNote (0.3f, 120);
    first.substepDiv = 2;
    track->setNote (0, 60, first, false);
    track->setNote (3, 60, selectedNote (0.9f, 240), false);
    track->setNote (5, 62, selectedNote(), false);     // alone on its pitch: unchanged
    track->setNote (7, 60, noteData(), false);         // not selected: unchanged

    // The selected notes at steps 0 and 3 become one note at step 0, and the step-3 note is
    // removed.
    EXPECT_TRUE (track->combineSelectedNotes());
    EXPECT_EQ (presentNotes (*track), (Cells { { 0, 60 }, { 5, 62 }, { 7, 60 } }));

    const auto& combined = track->getNoteEvent (0, 60);
    // The combined note runs from step 0 to the end of the step-3 note: 3 steps of 240 ticks plus
    // its own 240 ticks makes 960.
    EXPECT_EQ (combined.durationTick, 960);
    // Velocity, substep count and selection come from the first note.
    EXPECT_FLOAT_EQ (combined.velocity, 0.3f);
    EXPECT_EQ (combined.substepDiv, 2);
    EXPECT_TRUE (combined.selected);
    EXPECT_TRUE (document.isModified());

    // Each pitch now has only one selected note, so there is nothing left to combine.
    EXPECT_FALSE (track->combineSelectedNotes());
}

TEST_F (NoteEditing, MovesRoundTiesToEvenWrapStepsAndClampPitches)
{
    struct Case { int step, note; float deltaSteps, deltaNotes; int toStep, toNote; };
    // Step deltas round to the nearest whole step, with ties going to even, so 1.5 and 2.5 both
    // give 2. Step 0 minus 1 wraps to 15, pitch 130 clamps to 127, and 0.4 and -0.6 round to 0 and
    // -1.
    const Case cases[] = {
        { 4, 60, 1.5f, 0.0f, 6, 60 },
        { 4, 60, 2.5f, 0.0f, 6, 60 },
        { 0, 60, -1.0f, 0.0f, 15, 60 },
        { 4, 120, 0.0f, 10.0f, 4, 127 },
        { 4, 60, 0.4f, -0.6f, 4, 59 },
    };

    for (auto& c : cases)
    {
        track->clearSteps (0, -1);
        track->setNote (c.step, c.note, selectedNote(), false);

        // false starts a move rather than a resize.
        track->beginNoteDrag (false, c.note);
        EXPECT_TRUE (track->isMovingNotes());
        // Returns true when the rounded target changes; the same deltas again change nothing and
        // return false.
        EXPECT_TRUE (track->dragSelectedNotes (c.deltaSteps, c.deltaNotes, false));
        EXPECT_FALSE (track->dragSelectedNotes (c.deltaSteps, c.deltaNotes, false));

        // While the gesture runs the grid is unchanged and the moved note is shown at its target.
        EXPECT_EQ (track->findDragOrigin (c.toStep, c.toNote), &track->getNoteEvent (c.step, c.note));
        EXPECT_TRUE (track->getNoteEvent (c.step, c.note).present);

        // The commit writes the moved note and ends the gesture, and the note stays selected at
        // its target.
        EXPECT_TRUE (track->commitNoteDrag (false));
        EXPECT_FALSE (track->isMovingNotes());
        EXPECT_EQ (presentNotes (*track), (Cells { { c.toStep, c.toNote } })) << c.deltaSteps << " " << c.deltaNotes;
        EXPECT_TRUE (track->isNoteSelected (c.toStep, c.toNote));
    }
}

TEST_F (NoteEditing, MovedNotesLandOnPlacesOthersLeaveAndCopiesKeepTheSource)
{
    track->setNote (0, 60, selectedNote (0.1f), false);
    track->setNote (1, 60, selectedNote (0.2f), false);

    track->beginNoteDrag (false, 60);
    // Both notes move one step. Step 1 is freed by its own note as step 0's note lands there, and
    // each note keeps its velocity.
    track->dragSelectedNotes (1.0f, 0.0f, false);
    EXPECT_TRUE (track->commitNoteDrag (false));
    EXPECT_EQ (presentNotes (*track), (Cells { { 1, 60 }, { 2, 60 } }));
    EXPECT_FLOAT_EQ (track->getNoteEvent (1, 60).velocity, 0.1f);
    EXPECT_FLOAT_EQ (track->getNoteEvent (2, 60).velocity, 0.2f);

    track->beginNoteDrag (false, 60);
    track->dragSelectedNotes (4.0f, 0.0f, false);
    // Committing as a copy keeps the sources at steps 1 and 2 and adds notes at 5 and 6.
    EXPECT_TRUE (track->commitNoteDrag (true));
    EXPECT_EQ (presentNotes (*track), (Cells { { 1, 60 }, { 2, 60 }, { 5, 60 }, { 6, 60 } }));

    // A drag back to where it started changes nothing.
    track->beginNoteDrag (false, 60);
    track->dragSelectedNotes (2.0f, 0.0f, false);
    track->dragSelectedNotes (0.0f, 0.0f, false);
    EXPECT_FALSE (track->commitNoteDrag (false));
}

TEST_F (NoteEditing, ResizesTruncateAndSnapToWholeSteps)
{
    track->setNote (2, 60, selectedNote (0.5f, 120), false);

    // true starts a resize rather than a move.
    track->beginNoteDrag (true, 60);
    EXPECT_TRUE (track->isResizingNotes());
    // Ten steps of 240 ticks taken from 120 would go below zero, so the duration is held at 1
    // tick.
    EXPECT_TRUE (track->dragSelectedNotes (-10.0f, 0.0f, false));
    EXPECT_EQ (track->getNoteEvent (2, 60).durationTick, 1);
    EXPECT_DOUBLE_EQ (track->getScheduleCopy()[0].length, 0.125);     // the schedule waits for the release

    // Deltas apply to the length the gesture started with, not to the last drag: 120 + 1.5 × 240 =
    // 480.
    EXPECT_TRUE (track->dragSelectedNotes (1.5f, 0.0f, false));
    EXPECT_EQ (track->getNoteEvent (2, 60).durationTick, 480);
    EXPECT_TRUE (track->commitNoteDrag (false));
    EXPECT_FALSE (track->isResizingNotes());
    // The commit rebuilds the schedule: 480 ticks is 0.5 beat.
    EXPECT_DOUBLE_EQ (track->getScheduleCopy()[0].length, 0.5);

    auto& triplets = *addTrack (4);
    // Three steps a beat makes 320 ticks a step; the true last argument of dragSelectedNotes below
    // snaps the length to whole steps.
    triplets.setSubdivision (3);
    triplets.setNote (0, 60, selectedNote (0.5f, 20), false);
    triplets.beginNoteDrag (true, 60);
    triplets.dragSelectedNotes (1.5f, 0.0f, true);     // 20 + 480 = 500 ticks, two steps of 320
    EXPECT_EQ (triplets.getNoteEvent (0, 60).durationTick, 640);
    triplets.dragSelectedNotes (-0.0625f, 0.0f, true); // 0 ticks snap to 0 steps: at least 1 tick
    EXPECT_EQ (triplets.getNoteEvent (0, 60).durationTick, 1);

    auto& sevenths = *addTrack (1);
    // Seven steps a beat: 960 / 7 = 137.14 ticks each.
    sevenths.setSubdivision (7);
    sevenths.setNote (0, 60, selectedNote (0.5f, 100), false);
    sevenths.beginNoteDrag (true, 60);
    sevenths.dragSelectedNotes (1.0f, 0.0f, true);     // 237 ticks: 2 steps of 137.14 rounded down
    EXPECT_EQ (sevenths.getNoteEvent (0, 60).durationTick, 274);

    // A resize that ends where it began reports no change.
    sevenths.commitNoteDrag (false);
    // The committed 274 ticks is the new starting length, so a zero drag ends where the gesture
    // began.
    sevenths.beginNoteDrag (true, 60);
    sevenths.dragSelectedNotes (0.0f, 0.0f, false);
    EXPECT_FALSE (sevenths.commitNoteDrag (false));
}

TEST_F (NoteEditing, RepeatingCopiesTheSelectionAfterItsSpan)
{
    struct Case { int ticks; int copiedTo; };
    // The copy goes to the step after the span, at 240 ticks a step: 240 ticks gives step 2, 120
    // gives step 1 and 960 gives step 5, that is ticks / 240 rounded down, plus one.
    const Case cases[] = { { 240, 2 }, { 120, 1 }, { 960, 5 } };

    for (auto& c : cases)
    {
        track->clearSteps (0, -1);
        track->setNote (0, 60, selectedNote (0.5f, c.ticks), false);

        EXPECT_TRUE (track->repeatSelectedNotes());
        EXPECT_EQ (presentNotes (*track), (Cells { { 0, 60 }, { c.copiedTo, 60 } })) << c.ticks;
        // The selection moves from the source to the copy.
        EXPECT_FALSE (track->isNoteSelected (0, 60));
        EXPECT_TRUE (track->isNoteSelected (c.copiedTo, 60));
    }

    track->beginNoteDrag (false, 60);
    // Refused while a drag gesture is open.
    EXPECT_FALSE (track->repeatSelectedNotes());
    track->commitNoteDrag (false);

    track->clearNoteSelection();
    EXPECT_FALSE (track->repeatSelectedNotes());
}

TEST_F (NoteEditing, NudgingMovesOrCopiesTheSelection)
{
    track->setNote (15, 60, selectedNote(), false);
    track->setNote (3, 64, selectedNote(), false);

    // One step on and two semitones up: step 15 wraps to step 0.
    track->nudgeSelectedNotes (1, 2, false);
    EXPECT_EQ (presentNotes (*track), (Cells { { 0, 62 }, { 4, 66 } }));

    // As a copy, the sources at pitches 62 and 66 stay and copies two semitones lower are added.
    track->nudgeSelectedNotes (0, -2, true);
    EXPECT_EQ (presentNotes (*track), (Cells { { 0, 60 }, { 0, 62 }, { 4, 64 }, { 4, 66 } }));

    // Opens a resize gesture so that the nudge below meets an active gesture.
    track->beginNoteDrag (true, 60);
    track->nudgeSelectedNotes (1, 0, false);     // refused during a gesture
    EXPECT_EQ (presentNotes (*track).size(), 4u);
}

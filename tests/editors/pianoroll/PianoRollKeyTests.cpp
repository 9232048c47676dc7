/*
 * Tests the piano roll's keyboard handling through a focused harness. Each test writes notes
 * straight into the track, sends key presses through h.key, and checks the track, the note
 * clipboard and the undo history. The undo counts show that the direct setNote calls add no undo
 * step, so any step counted comes from a key. FocusedRoll shows row 60 and asks the window to
 * focus the roll, and every test asserts that focus was taken before it sends keys.
 */
#include "RollTestSupport.h"

#include "core/files/SharedLog.h"
#include "support/OpenKnobTurn.h"

using namespace RollTest;

namespace
{
// Ctrl plus a character, with ctrl being a modifier constant brought in by RollTestSupport.
juce::KeyPress ctrlKey (char c) { return juce::KeyPress (c, ctrl, 0); }

// Sums the notes over every step of the track, so a test can check that a delete or paste left
// exactly the expected number.
int countNotes (const Track& track)
{
    int count = 0;
    for (int s = 0; s < track.getNumSteps(); ++s)
        count += track.getStepNotes (s).size();
    return count;
}

struct FocusedRoll : RollHarness
{
    // hosted is handed on to RollHarness unchanged. Focus is requested only after row 60 is shown,
    // and focused keeps whether the window accepted it, because key presses sent to an unfocused
    // roll would test nothing.
    explicit FocusedRoll (bool hosted = false) : RollHarness (hosted)
    {
        showRow (60);
        focused = window->focus (*roll);
    }

    bool focused = false;
};
}

TEST (PianoRollKeys, SelectAllThenDeleteIsOneStep)
{
    FocusedRoll h;
    ASSERT_TRUE (h.focused);

    // The notes sit at steps 0, 3 and 9 with pitches 50, 53 and 59, so the selection check below
    // looks for pitch 59 at step 9.
    for (int s : { 0, 3, 9 })
        h.track->setNote (s, 50 + s, note(), false);

    EXPECT_TRUE (h.key (ctrlKey ('a')));
    // Selecting all is expected to leave no undo step; only the delete that follows is counted.
    EXPECT_EQ (h.undoCount(), 0);
    EXPECT_TRUE (h.track->isNoteSelected (9, 59));

    EXPECT_TRUE (h.key (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (countNotes (*h.track), 0);
    EXPECT_EQ (h.undoCount(), 1);

    // After undo the track is read back through the pattern rather than through h.track.
    h.document.getActionManager().undo();
    EXPECT_EQ (countNotes (*h.pattern->getTracks().front()), 3);
}

TEST (PianoRollKeys, EveryKeyIsLogged)
{
    FocusedRoll h;
    ASSERT_TRUE (h.focused);

    h.key (ctrlKey ('a'));
    h.key (juce::KeyPress ('q'));

    // Every key is expected in the shared log as its text description followed by a comma,
    // including the unbound plain Q.
    const auto log = SharedLog::getLogFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("ctrl + A,")) << log;
    EXPECT_TRUE (log.contains ("Q,"));
}

TEST (PianoRollKeys, UnboundKeysGoOnToTheParents)
{
    FocusedRoll h;
    ASSERT_TRUE (h.focused);
    // Plain A and F5 have no binding in the roll, so key returns false and the press is left for
    // parent components.
    EXPECT_FALSE (h.key (juce::KeyPress ('a')));
    EXPECT_FALSE (h.key (juce::KeyPress (juce::KeyPress::F5Key)));
}

TEST (PianoRollKeys, PasteLandsUnderThePlayCursor)
{
    struct Case
    {
        const char* name;
        bool songMode;
        double position;     // within the pattern
        std::vector<int> steps;
    };

    // The copied notes sit at steps 12 and 14, and paste puts the first one under the play cursor
    // while keeping the two-step gap. At four steps per beat, beat 2.0 is step 8, so the notes
    // land on 8 and 10. At beat 7.9 the expected steps 0 and 2 show the paste start wrapping back
    // to the first step.
    const Case cases[] {
        { "pattern mode at beat 2.0", false, 2.0, { 8, 10 } },
        { "pattern mode at beat 7.9 wraps", false, 7.9, { 0, 2 } },
        { "song mode at beat 2.0 of the instance", true, 2.0, { 8, 10 } },
        { "song mode at beat 7.9 of the instance", true, 7.9, { 0, 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FocusedRoll h;
        ASSERT_TRUE (h.focused);

        // The second note's 240-tick duration and its selected flag are checked after the paste,
        // to show that note data survives copy and paste.
        h.track->setNote (12, 60, note (0.25f, 120, true), false);
        h.track->setNote (14, 64, note (0.75f, 240, true), false);
        EXPECT_TRUE (h.key (ctrlKey ('c')));
        ASSERT_EQ (h.document.noteClipboard.size(), 2u);
        // The range 0 to -1 clears every step, as the later count of exactly two pasted notes
        // needs. Clearing the action manager means the single undo step expected later is the
        // paste.
        h.track->clearSteps (0, -1);
        h.document.getActionManager().clear();

        double instanceStart = 0.0;
        if (c.songMode)
        {
            // Another pattern first, so the current one starts at beat 4 of the song.
            auto* other = h.document.addNewPattern();
            other->setNumBeats (4);
            h.document.setCurrentPattern (h.pattern);
            auto& song = h.document.getSong();
            song.insertInstance (0, h.document.findPatternSharedByUuid (other->getUuid()));
            song.insertInstance (1, h.pattern);
            h.document.patternMode.store (false);
            instanceStart = 4.0;
        }

        // In song mode the stored position is a song position, so the instance's start at beat 4
        // is added. The expected steps match pattern mode, so the paste is placed by the position
        // within the current instance.
        h.document.audiblePosition.store (instanceStart + c.position);
        EXPECT_TRUE (h.key (ctrlKey ('v')));

        EXPECT_TRUE (h.track->getNoteEvent (c.steps[0], 60).present);
        EXPECT_TRUE (h.track->getNoteEvent (c.steps[1], 64).present);
        EXPECT_EQ (h.track->getNoteEvent (c.steps[1], 64).durationTick, 240);
        EXPECT_TRUE (h.track->getNoteEvent (c.steps[1], 64).selected);
        EXPECT_EQ (countNotes (*h.track), 2);
        EXPECT_EQ (h.undoCount(), 1);
    }
}

TEST (PianoRollKeys, EmptyClipboardOrSelectionRecordsNothing)
{
    FocusedRoll h;
    ASSERT_TRUE (h.focused);
    h.track->setNote (3, 60, note(), false);

    h.key (ctrlKey ('c'));   // nothing selected: the clipboard empties
    EXPECT_TRUE (h.document.noteClipboard.empty());
    // Each of these commands needs either a clipboard or a selection. With neither, none may add
    // an undo step or remove the note at step 3.
    h.key (ctrlKey ('v'));
    h.key (ctrlKey ('x'));
    h.key (ctrlKey ('d'));
    h.key (ctrlKey ('m'));
    h.key (ctrlKey ('g'));
    h.key (juce::KeyPress (juce::KeyPress::backspaceKey));
    h.key (juce::KeyPress (juce::KeyPress::upKey));

    EXPECT_EQ (h.undoCount(), 0);
    EXPECT_TRUE (h.track->getNoteEvent (3, 60).present);
}

TEST (PianoRollKeys, CommandsOnTheSelection)
{
    struct Case
    {
        const char* name;
        juce::KeyPress key;
        std::function<void (Track&)> check;
    };

    // Both notes, at steps 2 and 5, are selected. Repeat is expected to copy the span 2 to 5 four
    // steps later, to steps 6 and 9. Combine is expected to merge the note at step 5 into the one
    // at step 2, leaving step 5 empty.
    const Case cases[] {
        { "Ctrl+X cuts", ctrlKey ('x'), [] (Track& t) { EXPECT_FALSE (t.getNoteEvent (2, 60).present); } },
        { "Ctrl+D repeats", ctrlKey ('d'), [] (Track& t) { EXPECT_TRUE (t.getNoteEvent (6, 60).present && t.getNoteEvent (9, 60).present); } },
        { "Ctrl+M mutes", ctrlKey ('m'), [] (Track& t) { EXPECT_TRUE (t.getNoteEvent (2, 60).muted); } },
        { "Ctrl+G combines", ctrlKey ('g'), [] (Track& t) { EXPECT_FALSE (t.getNoteEvent (5, 60).present); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FocusedRoll h;
        ASSERT_TRUE (h.focused);
        h.track->setNote (2, 60, note (0.5f, 120, true), false);
        h.track->setNote (5, 60, note (0.5f, 120, true), false);

        EXPECT_TRUE (h.key (c.key));
        c.check (*h.track);
        EXPECT_EQ (h.undoCount(), 1);
    }
}

TEST (PianoRollKeys, ArrowsNudgeAndTheirNoteStopsWithTheKey)
{
    FocusedRoll h;
    ASSERT_TRUE (h.focused);
    // Pitch 127 is the top row, so Up cannot move this note.
    h.track->setNote (4, 127, note (0.5f, 120, true), false);

    EXPECT_TRUE (h.key (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (h.track->getNoteEvent (4, 127).present);
    EXPECT_EQ (h.undoCount(), 1);   // recorded although the note stayed at the top

    h.track->clearSteps (0, -1);
    h.track->setNote (4, 60, note (0.5f, 120, true), false);
    // Shift+Up moves the note by an octave, 60 to 72, and keeps it auditioning until the key is
    // released. handleKeyUpOrDown(false) stands for that release.
    h.key (juce::KeyPress (juce::KeyPress::upKey, shift, 0));
    EXPECT_TRUE (h.track->getNoteEvent (4, 72).present);
    EXPECT_EQ (h.track->getSoundingAudition().count, 1);

    h.window->peer().handleKeyUpOrDown (false);
    EXPECT_TRUE (h.nothingSounds());

    // Shift+Right moves the note four steps, from 4 to 8. Alt+Left then leaves it at 8 and adds a
    // copy at step 7. The five undo steps are Up at the top, Shift+Up, Shift+Right, Alt+Left and
    // Down.
    h.key (juce::KeyPress (juce::KeyPress::rightKey, shift, 0));
    EXPECT_TRUE (h.track->getNoteEvent (8, 72).present);
    h.key (juce::KeyPress (juce::KeyPress::leftKey, alt, 0));
    EXPECT_TRUE (h.track->getNoteEvent (8, 72).present);
    EXPECT_TRUE (h.track->getNoteEvent (7, 72).present);
    h.key (juce::KeyPress (juce::KeyPress::downKey));
    h.window->peer().handleKeyUpOrDown (false);
    EXPECT_TRUE (h.nothingSounds());
    EXPECT_EQ (h.undoCount(), 5);
}

TEST (PianoRollKeys, FoldedRowsIgnoreUpAndDown)
{
    FocusedRoll h;
    ASSERT_TRUE (h.focused);
    h.track->setNote (4, 60, note (0.5f, 120, true), false);
    // With the rows folded, Up is still consumed, because key returns true, but the note stays and
    // no undo step is added.
    h.track->foldMidiNote = true;

    EXPECT_TRUE (h.key (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (h.track->getNoteEvent (4, 60).present);
    EXPECT_EQ (h.undoCount(), 0);
}

TEST (PianoRollKeys, LanesButtonShowsTheLanesAndMarksTheSong)
{
    FocusedRoll h;
    ASSERT_TRUE (h.focused);
    EXPECT_FALSE (h.track->showDetailView);

    // Setting this cell of the lanes button is expected both to show the track's detail view and
    // to mark the document modified.
    h.roll->getLanesButton().setCellState (0, 0, 1, true);
    EXPECT_TRUE (h.track->showDetailView);
    EXPECT_TRUE (h.document.isModified());
}

// A knob's gesture still open when a key edits the roll: the turn is recorded first, so undoing
// the edit keeps the turn and the next undo takes the turn back.
TEST (PianoRollKeys, AModifierGestureStillOpenIsRecordedBeforeTheEdit)
{
    FocusedRoll h;
    ASSERT_TRUE (h.focused);
    h.track->setNote (3, 60, note (0.5f, 120, true), false);
    // before holds the value from before the knob turn. Constructing OpenKnobTurn leaves its
    // gesture open, and turn.turned is the value the turn set.
    const auto before = OpenKnobTurn::intensityOf (*h.track);
    OpenKnobTurn turn (*h.track);

    EXPECT_TRUE (h.key (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_FALSE (turn.gesture.isOpen());
    // The closed knob turn is recorded first and the delete second, which is why the first undo
    // below restores only the note.
    ASSERT_EQ (h.undoCount(), 2);

    auto& actions = h.document.getActionManager();
    actions.undo();
    TestWindow::pump (10);
    EXPECT_TRUE (h.pattern->getTracks().front()->getNoteEvent (3, 60).present);
    EXPECT_EQ (OpenKnobTurn::intensityOf (*h.pattern->getTracks().front()), turn.turned);

    actions.undo();
    TestWindow::pump (10);
    EXPECT_EQ (OpenKnobTurn::intensityOf (*h.pattern->getTracks().front()), before);
}

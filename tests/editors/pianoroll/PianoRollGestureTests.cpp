/*
 * Drives the piano roll with mouse gestures and checks the notes, undo history and sound they
 * leave. gestureTable lists each gesture with its tool, view, starting notes, the mouse events to
 * send, the cells expected afterwards, the number of undo steps, the cells after one undo and an
 * optional extra check. runGestureTable plays each row in a fresh RollHarness, standalone or
 * hosted. It then requires silence, no pending action and no move or resize still running, and
 * undoes once. The other tests cover auditioning, focus loss and menus, the roll or the track
 * going away mid-gesture, auto scroll, scale lock and hit testing.
 */
#include "RollTestSupport.h"

#include "chords/Scale.h"
#include "editors/TrackPanel.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"
#include "support/FirstRefresh.h"

#include <set>

using namespace RollTest;

namespace
{
using Cells = std::set<std::pair<int, int>>;   // (step, note)

// Records only which cells hold a note, not their length or selection. The set makes the
// comparison with a table row ignore order.
Cells presentCells (const Track& track)
{
    Cells cells;
    for (int s = 0; s < track.getNumSteps(); ++s)
        for (int n = 0; n < Track::numNotes; ++n)
            if (track.getNoteEvent (s, n).present)
                cells.insert ({ s, n });
    return cells;
}

// A table row. afterOneUndo is compared only when undoSteps is above 0, so rows without steps
// leave it empty; check may be null.
struct Gesture
{
    const char* name;
    int tool;
    bool stepView;
    std::vector<std::pair<int, int>> notesBefore;            // 120-tick notes at (step, 60 + offset)
    std::function<void (RollHarness&)> perform;
    Cells after;
    int undoSteps;
    Cells afterOneUndo;
    std::function<void (RollHarness&)> check;
};

// The note under a point a fraction into a step of row 60.
juce::Point<float> on (RollHarness& h, double step, int noteNo = 60) { return h.at (step, noteNo); }

const std::vector<Gesture>& gestureTable()
{
    // Built once on first call and shared by both table tests. In these rows 20 px is one step
    // across and one row up, the scale behind "2 steps" for 40 px.
    static const std::vector<Gesture> table {
        { "Edit drag of 2 steps in piano-roll view is 600 ticks", PianoRoll::editTool, false, {},
          [] (RollHarness& h) { const auto p = on (h, 4.1); h.press (p); h.drag (p + juce::Point<float> (20, 0)); h.drag (p + juce::Point<float> (40, 0)); h.release (p + juce::Point<float> (40, 0)); },
          { { 4, 60 } }, 1, {},
          [] (RollHarness& h) { EXPECT_EQ (h.track->getNoteEvent (4, 60).durationTick, 600); } },

        { "Edit drag of 2 steps with Shift snaps to 720 ticks", PianoRoll::editTool, false, {},
          [] (RollHarness& h) { const auto p = on (h, 4.1); h.press (p); h.drag (p + juce::Point<float> (40, 0), shift); h.release (p + juce::Point<float> (40, 0), shift); },
          { { 4, 60 } }, 1, {},
          [] (RollHarness& h) { EXPECT_EQ (h.track->getNoteEvent (4, 60).durationTick, 720); } },

        { "Edit click in piano-roll view writes one 120-tick note", PianoRoll::editTool, false, {},
          [] (RollHarness& h) { h.click (on (h, 4.3)); },
          { { 4, 60 } }, 1, {},
          [] (RollHarness& h) { EXPECT_EQ (h.track->getNoteEvent (4, 60).durationTick, 120); EXPECT_TRUE (h.track->getNoteEvent (4, 60).selected); } },

        { "Edit drag on a note's end resizes it", PianoRoll::editTool, false, {},
          [] (RollHarness& h)
          {
              // The 240-tick note is set up without recording, and the history is cleared, so the
              // resize is the only undo step and undo brings the note back.
              h.track->setNote (4, 60, note (0.5f, 240), false);
              h.document.getActionManager().clear();
              // 1 px left of step 5 lands on the note's right end; 20 px to the right lengthens it
              // from 240 to 480 ticks.
              const auto end = on (h, 5.0) + juce::Point<float> (-1, 0);
              h.press (end); h.drag (end + juce::Point<float> (20, 0)); h.release (end + juce::Point<float> (20, 0));
          },
          { { 4, 60 } }, 1, { { 4, 60 } },
          [] (RollHarness& h) { EXPECT_EQ (h.track->getNoteEvent (4, 60).durationTick, 480); } },

        { "Select drag that comes back leaves no step", PianoRoll::selectTool, false, { { 4, 0 } },
          [] (RollHarness& h) { const auto p = on (h, 4.2); h.press (p); h.drag (p + juce::Point<float> (40, 0)); h.drag (p); h.release (p); },
          { { 4, 60 } }, 0, {}, nullptr },

        { "Select drag moves by whole steps", PianoRoll::selectTool, false, { { 4, 0 } },
          [] (RollHarness& h) { const auto p = on (h, 4.2); h.press (p); h.drag (p + juce::Point<float> (41, 0)); h.release (p + juce::Point<float> (41, 0)); },
          { { 6, 60 } }, 1, { { 4, 60 } },
          [] (RollHarness& h) { EXPECT_TRUE (h.track->getNoteEvent (6, 60).selected); } },

        { "Select drag up moves the pitch", PianoRoll::selectTool, false, { { 4, 0 } },
          [] (RollHarness& h) { const auto p = on (h, 4.2); h.press (p); h.drag (p + juce::Point<float> (0, -40)); h.release (p + juce::Point<float> (0, -40)); },
          { { 4, 62 } }, 1, { { 4, 60 } }, nullptr },

        { "Select drag released with Alt copies", PianoRoll::selectTool, false, { { 4, 0 } },
          [] (RollHarness& h) { const auto p = on (h, 4.2); h.press (p); h.drag (p + juce::Point<float> (40, 0), alt); h.release (p + juce::Point<float> (40, 0), alt); },
          { { 4, 60 }, { 6, 60 } }, 1, { { 4, 60 } }, nullptr },

        { "Edit drag in step view paints six cells", PianoRoll::editTool, true, {},
          [] (RollHarness& h)
          {
              // In step view the press paints step 0; each drag adds the next step up to 5, six
              // cells recorded as one step. Only the pressed cell ends up selected.
              h.press (on (h, 0.5));
              for (int s = 1; s < 6; ++s)
                  h.drag (on (h, s + 0.5));
              h.release (on (h, 5.5));
          },
          { { 0, 60 }, { 1, 60 }, { 2, 60 }, { 3, 60 }, { 4, 60 }, { 5, 60 } }, 1, {},
          [] (RollHarness& h)
          {
              EXPECT_TRUE (h.track->getNoteEvent (0, 60).selected);
              for (int s = 1; s < 6; ++s)
                  EXPECT_FALSE (h.track->getNoteEvent (s, 60).selected) << s;
          } },

        { "Edit press on a note's body erases it", PianoRoll::editTool, true, { { 3, 0 } },
          [] (RollHarness& h) { h.click (on (h, 3.5)); },
          {}, 1, { { 3, 60 } }, nullptr },

        { "Erase drag removes the notes it crosses", PianoRoll::eraseTool, false, { { 3, 0 }, { 4, 0 } },
          [] (RollHarness& h) { h.press (on (h, 3.2)); h.drag (on (h, 4.2)); h.release (on (h, 4.2)); },
          {}, 1, { { 3, 60 }, { 4, 60 } }, nullptr },

        { "Erase on empty cells leaves no step", PianoRoll::eraseTool, false, { { 3, 0 } },
          [] (RollHarness& h) { h.press (on (h, 7.5)); h.drag (on (h, 8.5)); h.release (on (h, 8.5)); },
          { { 3, 60 } }, 0, {}, nullptr },

        { "Ctrl click with Select writes an unselected note", PianoRoll::selectTool, true, {},
          [] (RollHarness& h) { h.click (on (h, 5.5), ctrl); },
          { { 5, 60 } }, 1, {},
          [] (RollHarness& h) { EXPECT_FALSE (h.track->getNoteEvent (5, 60).selected); } },

        { "Alt click cycles the sub-steps", PianoRoll::selectTool, true, { { 5, 0 } },
          [] (RollHarness& h) { h.click (on (h, 5.5), alt); },
          { { 5, 60 } }, 1, { { 5, 60 } },
          [] (RollHarness& h) { EXPECT_EQ (h.track->getNoteEvent (5, 60).substepDiv, 2); } },

        { "A drag from the keyboard strip only plays, whatever the tool", PianoRoll::editTool, true, {},
          [] (RollHarness& h)
          {
              // x 10 is in the keyboard strip on row 60. Dragging into the grid and up to row 62
              // must write nothing and record nothing, even with the edit tool.
              const juce::Point<float> key (10.0f, on (h, 0.5).y);
              h.press (key);
              h.drag (on (h, 3.5));
              h.drag (on (h, 4.5, 62));
              h.release (on (h, 4.5, 62));
          },
          {}, 0, {}, nullptr },

        { "A rubber band selects what it covers, and no step", PianoRoll::selectTool, false, { { 2, 0 }, { 3, 1 }, { 8, 0 } },
          [] (RollHarness& h) { h.press (on (h, 1.2, 63)); h.drag (on (h, 4.2, 59)); h.release (on (h, 4.2, 59)); },
          { { 2, 60 }, { 3, 61 }, { 8, 60 } }, 0, {},
          [] (RollHarness& h)
          {
              EXPECT_TRUE (h.track->isNoteSelected (2, 60));
              EXPECT_TRUE (h.track->isNoteSelected (3, 61));
              EXPECT_FALSE (h.track->isNoteSelected (8, 60));
          } },
    };

    return table;
}

// hosted is passed to RollHarness, so the same table runs in both document modes.
void runGestureTable (bool hosted)
{
    for (const auto& gesture : gestureTable())
    {
        SCOPED_TRACE (gesture.name);
        RollHarness h (hosted);

        // The view is set before the notes and the tool, so every gesture starts from a known
        // layout.
        h.track->stepView = gesture.stepView;
        for (const auto& [step, offset] : gesture.notesBefore)
            h.track->setNote (step, 60 + offset, note(), false);

        h.document.editTool = gesture.tool;
        // Scrolls so row 60 is in view; the points from `on` only hit the grid once it is.
        h.showRow (60);
        h.document.getActionManager().clear();

        // Rows with 41 px drags expect a move of two whole steps, not more; a drag that comes back
        // to its start expects no undo step.
        gesture.perform (h);

        EXPECT_EQ (presentCells (*h.track), gesture.after);
        EXPECT_EQ (h.undoCount(), gesture.undoSteps);
        EXPECT_TRUE (h.nothingSounds());
        EXPECT_FALSE (h.roll->hasPendingAction());
        EXPECT_FALSE (h.track->isMovingNotes() || h.track->isResizingNotes());

        if (gesture.check != nullptr)
            gesture.check (h);

        if (gesture.undoSteps > 0)
        {
            // The undo replaces the track object: read the pattern's track anew.
            h.document.getActionManager().undo();
            EXPECT_EQ (presentCells (*h.pattern->getTracks().front()), gesture.afterOneUndo);
        }
    }
}
}

TEST (PianoRollGestures, TableThroughThePeer)
{
    runGestureTable (false);
}

TEST (PianoRollGestures, TableHostedLeavesNothingSounding)
{
    runGestureTable (true);
}

// A press on the note auditions it. Dragging up 20 px moves it one row, so the sounding note
// becomes 61. The release must silence it after at least two note-ons, one for 60 and one for 61.
TEST (PianoRollGestures, PressesSoundAndTheReleaseStopsThem)
{
    RollHarness h;
    h.track->setNote (4, 60, note(), false);
    h.showRow (60);

    const auto p = on (h, 4.2);
    h.press (p);
    EXPECT_EQ (h.track->getSoundingAudition().count, 1);
    h.drag (p + juce::Point<float> (0, -20));
    EXPECT_EQ (h.track->getSoundingAudition().notes[0], 61);
    h.release (p + juce::Point<float> (0, -20));

    EXPECT_TRUE (h.nothingSounds());
    EXPECT_GE (countNoteOns (messagesOf (h.output)), 2);
}

TEST (PianoRollGestures, FocusLossAndMenusStopTheSound)
{
    RollHarness h;
    h.showRow (60);

    // x 10 is the keyboard strip. Losing focus must stop the note while the mouse is still down;
    // the release then ends the gesture.
    const juce::Point<float> key (10.0f, on (h, 0.5).y);
    h.press (key);
    ASSERT_EQ (h.track->getSoundingAudition().count, 1);
    h.roll->focusLost (juce::Component::focusChangedDirectly);
    EXPECT_TRUE (h.nothingSounds());
    h.release (key);

    h.track->auditionNotes ({ 64 });
    // Opening the note menu must stop the auditioned 64. The menu is dismissed and the loop pumped
    // so it is closed before the harness goes away.
    h.roll->showNoteMenu();
    EXPECT_TRUE (h.nothingSounds());
    juce::PopupMenu::dismissAllActiveMenus();
    TestWindow::pump (50);
}

TEST (PianoRollGestures, RollGoingAwayMidGestureReleasesAndRecords)
{
    for (bool hosted : { false, true })
    {
        SCOPED_TRACE (hosted ? "hosted" : "standalone");
        RollHarness h (hosted);
        h.track->setNote (4, 60, note(), false);
        h.showRow (60);
        h.document.getActionManager().clear();

        const auto p = on (h, 4.2);
        h.press (p);
        h.drag (p + juce::Point<float> (40, -20));
        ASSERT_TRUE (h.track->isMovingNotes());

        // The window and the roll are destroyed mid-move. The move must still be committed as one
        // undo step, 40 px right and 20 px up taking (4, 60) to (6, 61), with nothing left
        // sounding.
        h.window.reset();
        h.roll.reset();

        EXPECT_TRUE (h.nothingSounds());
        EXPECT_FALSE (h.track->isMovingNotes());
        EXPECT_TRUE (h.track->getNoteEvent (6, 61).present);
        EXPECT_EQ (h.undoCount(), 1);
    }
}

TEST (PianoRollGestures, UndoKeyMidGestureReleasesBeforeTheTrackIsReplaced)
{
    for (bool hosted : { false, true })
    {
        SCOPED_TRACE (hosted ? "hosted" : "standalone");
        // Runs in the full main component, so the roll's key handling and the undo shortcut come
        // from the real window.
        TrevantDocument document (hosted);
        document.prepareToPlay (48000.0, 512);
        FakeMidiOutput output;
        auto pattern = document.getCurrentPattern();
        auto first = pattern->getTracks().front();
        first->setMidiOutput ("fake", &output);

        TrevantMainComponent main (&document);
        main.setSize (1000, 500);
        TestWindow window (main);
        TestWindow::pump (100);
        waitForRows (main);

        auto* roll = &main.getPatternView().getTrackPanel (0)->getPianoRoll();
        // One recorded action, so Ctrl+Z has something to undo and replaces the track object.
        auto action = std::make_unique<NonRecoverableTrackContnetChangeAction> (&document, pattern->getUuid());
        action->captureBefore (*first);
        first->setNote (2, 40, note(), true);
        action->captureAfter (*first);
        document.getActionManager().perform (std::move (action));

        // The keyboard strip sounds a note; Ctrl+Z comes while the mouse is still down.
        const auto keyPoint = roll->getScreenPosition().toFloat() - window.window().getScreenPosition().toFloat()
                              + juce::Point<float> (10.0f, (float) roll->getHeight() / 2.0f);
        window.press (keyPoint);
        ASSERT_EQ (first->getSoundingAudition().count, 1);
        ASSERT_TRUE (roll->hasKeyboardFocus (false));

        // The plug-in's host blocks; the standalone program has none.
        juce::MidiBuffer host;
        // In hosted mode each call processes one 512-sample block and collects its MIDI output
        // into host; standalone it does nothing.
        const auto hostBlock = [&]
        {
            if (! hosted)
                return;

            juce::AudioBuffer<float> audio (2, 512);
            juce::MidiBuffer block;
            document.processHostBlock (audio, block);
            host.addEvents (block, 0, -1, 0);
        };
        hostBlock();    // a host block while the note sounds

        window.key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
        // Ctrl+Z with the mouse still down must stop the auditioned note at once.
        EXPECT_EQ (first->getSoundingAudition().count, 0);
        hostBlock();    // the next host block, the track still in the song

        // If the key left the action in place, it is undone here, so the track is replaced either
        // way before the release.
        if (document.getActionManager().getCursor() == 1)
            document.getActionManager().undo();

        TestWindow::pump (50);
        window.release (keyPoint);

        auto replacement = pattern->getTracks().front();
        ASSERT_NE (replacement.get(), first.get());

        std::vector<juce::MidiMessage> heard;
        if (hosted)
        {
            // What a track leaving the song still had to release goes out with the next host block.
            hostBlock();
            for (const auto metadata : host)
                heard.push_back (metadata.getMessage());
            EXPECT_FALSE (heard.empty());
        }
        else
        {
            heard = messagesOf (output);
        }

        // For every note, the ons and offs in what was sent must balance to zero, so no note is
        // left hanging after the track is replaced.
        for (const auto& [noteNo, count] : balanceOf (heard))
            EXPECT_EQ (count, 0) << noteNo;

        EXPECT_EQ (replacement->getSoundingAudition().count, 0);
    }
}

TEST (PianoRollGestures, PressesTurnAutoScrollOffAndSelectTheTrack)
{
    RollHarness h;
    // A second track makes selecting the roll's track a visible change.
    h.pattern->addNewTrack ("Other");
    h.document.autoScroll = true;
    h.showRow (60);

    // A click on an empty cell at step 9, with the default tool; it must turn auto scroll off,
    // select the track and give the roll keyboard focus.
    h.click (on (h, 9.5));

    EXPECT_FALSE (h.document.autoScroll);
    EXPECT_TRUE (h.track->isSelected());
    EXPECT_TRUE (h.roll->hasKeyboardFocus (false));
}

TEST (PianoRollGestures, ScaleLockRefusesNotesOutsideTheScale)
{
    RollHarness h;
    // Looks up the manager's first scale by its name.
    const auto* major = ScaleMananger::getInstance().findScale (ScaleMananger::getInstance().scales.front().name);
    ASSERT_NE (major, nullptr);
    h.track->lockScale (0, *major, false);
    h.document.editTool = PianoRoll::editTool;
    h.track->stepView = true;
    h.showRow (61);

    // 61 is outside the locked scale, so the click there must write nothing and record nothing; 60
    // is inside, so the second click writes a note.
    ASSERT_FALSE (h.track->isInLockedScale (61));
    h.click (on (h, 2.5, 61));
    EXPECT_FALSE (h.track->getNoteEvent (2, 61).present);
    EXPECT_EQ (h.undoCount(), 0);

    h.click (on (h, 2.5, 60));
    EXPECT_TRUE (h.track->getNoteEvent (2, 60).present);
}

TEST (PianoRollGestures, HitTestFindsBodiesAndEnds)
{
    RollHarness h;
    h.track->stepView = false;
    h.track->setNote (4, 60, note (0.5f, 480), false);   // two steps long
    h.showRow (60);

    const auto body = on (h, 4.5);
    // 2 px left of step 6 is the right end of the two-step note starting at step 4.
    const auto end = on (h, 6.0) + juce::Point<float> (-2, 0);

    auto hit = h.roll->hitTestNote ((int) body.x, (int) body.y);
    EXPECT_EQ (hit.noteNo, 60);
    EXPECT_EQ (hit.step, 4);
    EXPECT_FALSE (hit.onEnd);

    hit = h.roll->hitTestNote ((int) end.x, (int) end.y);
    EXPECT_TRUE (hit.onEnd);

    // Step 7.5 is past the note's end, so nothing is hit.
    hit = h.roll->hitTestNote ((int) on (h, 7.5).x, (int) body.y);
    EXPECT_FALSE (hit.isHit());

    // In step view, 4.9 still hits the body and never the end: ends only count in the bar view.
    h.track->stepView = true;
    hit = h.roll->hitTestNote ((int) on (h, 4.9).x, (int) body.y);
    EXPECT_TRUE (hit.isHit());
    EXPECT_FALSE (hit.onEnd);
}

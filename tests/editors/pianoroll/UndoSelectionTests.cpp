#include "RollInMainWindow.h"

#include "editors/LevelView.h"

#include <functional>
#include <set>

using namespace RollTest;

namespace
{
using Steps = std::set<int>;

Steps stepsOfNotes (const Track& track, bool onlySelected)
{
    Steps steps;
    for (int s = 0; s < track.getNumSteps(); ++s)
        if (const auto& cell = track.getNoteEvent (s, 60); cell.present && (cell.selected || ! onlySelected))
            steps.insert (s);
    return steps;
}

LevelView& velocityLane (TrackPanel& row)
{
    for (int i = 0;; ++i)
        if (row.getLane (i).getMode() == LevelView::noteVelocity)
            return row.getLane (i);
}

struct UndoSelectionCase
{
    const char* name;
    std::function<void (RollInMainWindow&)> edit;   // one undo step, through the window
    Steps notesAfterUndo, selectedAfterUndo;
    Steps notesAfterRedo, selectedAfterRedo;
};
}

// Which notes are selected is no undo step: notes at steps 0 and 8, an edit, then the person
// selects the note at step 0; Ctrl+Z and Ctrl+Y leave that selection as it is. A note the step
// itself adds or removes comes back as it was when it went: a deleted or moved note as it was
// then, a note the undo took away as it was then. A selection the step itself changed (a repeat
// moves it from the notes to their copies) comes back with it.
TEST (PianoRollUndoKeys, UndoAndRedoLeaveTheNoteSelectionAsItIsNow)
{
    const auto selectTool = [] (RollInMainWindow& w) { w.document.editTool = PianoRoll::selectTool; };
    const auto clickNote = [] (RollInMainWindow& w, int step) { w.window->click (w.at (step + 0.5, 60)); };

    const UndoSelectionCase cases[] = {
        { "a note added (selected by the pencil)",
          [&] (RollInMainWindow& w)
          {
              w.document.editTool = PianoRoll::editTool;
              clickNote (w, 4);
              selectTool (w);
          },
          { 0, 8 }, { 0 }, { 0, 4, 8 }, { 0 } },
        { "a note deleted while selected",
          [&] (RollInMainWindow& w)
          {
              clickNote (w, 8);
              w.window->key (juce::KeyPress (juce::KeyPress::deleteKey));
          },
          { 0, 8 }, { 0, 8 }, { 0 }, { 0 } },
        { "a note moved by a step",
          [&] (RollInMainWindow& w)
          {
              clickNote (w, 8);
              w.window->key (juce::KeyPress (juce::KeyPress::rightKey));
          },
          { 0, 8 }, { 0, 8 }, { 0, 9 }, { 0 } },
        { "a note repeated: the step moves the selection to the copy",
          [&] (RollInMainWindow& w)
          {
              clickNote (w, 8);
              w.window->key (juce::KeyPress ('d', ctrl, 0));
          },
          { 0, 8 }, { 0, 8 }, { 0, 8, 9 }, { 0 } },
        { "a velocity changed in the lane",
          [&] (RollInMainWindow& w)
          {
              w.window->key (juce::KeyPress ('a'));   // the row's lanes
              auto& lane = velocityLane (w.row());
              const StepGeometry geometry (w.document, w.track().getSubdiv(), w.track().getNumSteps());
              w.document.editTool = PianoRoll::editTool;
              w.window->click (w.main->getLocalPoint (&lane, juce::Point<float> (geometry.stepToX (8.5) + 0.5f, lane.valueToY (0.9f))));
              selectTool (w);
              w.window->focus (w.roll());
          },
          { 0, 8 }, { 0 }, { 0, 8 }, { 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RollInMainWindow w;
        auto& actions = w.document.getActionManager();
        w.track().clearSteps (0, -1);
        w.track().setNote (0, 60, note (0.5f, 120, false), true);
        w.track().setNote (8, 60, note (0.5f, 120, false), true);
        actions.clear();

        auto& roll = w.roll();
        roll.setVerticalScroll ((float) (roll.getNumRows() - 1 - roll.noteNumberToRow (60)) * roll.getRowHeight()
                                - (float) roll.getHeight() / 2.0f);
        ASSERT_TRUE (w.window->focus (roll));

        c.edit (w);
        ASSERT_EQ (actions.getNumActions(), 1);
        const float editedVelocity = w.track().getNoteEvent (8, 60).velocity;   // where there is a note at 8

        // Selecting records nothing.
        clickNote (w, 0);
        ASSERT_EQ (actions.getNumActions(), 1);
        ASSERT_EQ (stepsOfNotes (w.track(), true), Steps ({ 0 }));

        w.window->key (juce::KeyPress ('z', ctrl, 0));
        TestWindow::pump (10);
        EXPECT_EQ (stepsOfNotes (w.track(), false), c.notesAfterUndo) << "after Ctrl+Z";
        EXPECT_EQ (stepsOfNotes (w.track(), true), c.selectedAfterUndo) << "after Ctrl+Z";
        EXPECT_FLOAT_EQ (w.track().getNoteEvent (8, 60).velocity, 0.5f) << "after Ctrl+Z";

        w.window->key (juce::KeyPress ('y', ctrl, 0));
        TestWindow::pump (10);
        EXPECT_EQ (stepsOfNotes (w.track(), false), c.notesAfterRedo) << "after Ctrl+Y";
        EXPECT_EQ (stepsOfNotes (w.track(), true), c.selectedAfterRedo) << "after Ctrl+Y";
        if (c.notesAfterRedo.count (8) != 0)
            EXPECT_FLOAT_EQ (w.track().getNoteEvent (8, 60).velocity, editedVelocity) << "after Ctrl+Y";
    }
}

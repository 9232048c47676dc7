#include "RollInMainWindow.h"

#include "editors/LevelView.h"
#include "editors/PatternUpperBar.h"
#include "ui/DesktopHelpers.h"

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

// The item of an open popup menu that shows that text.
juce::Component* findMenuItem (juce::Component& menu, const juce::String& text)
{
    for (auto* child : menu.getChildren())
    {
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return child;
        if (auto* inside = findMenuItem (*child, text))
            return inside;
    }
    return nullptr;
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

// Notes a step moves onto places other notes of the same move stood on are matched as
// themselves: with notes at 0 and the others, the person selects the others and moves them
// (keys or mouse), then selects the note at 0 alone. Ctrl+Z brings every moved note back to
// its place as it was when it left it, selected, whatever note stood there after the move; the
// note at 0 keeps its selection. Ctrl+Y takes them back where the undo found them, as they were
// then. So it is when another step came between that rebuilt the track from its snapshot (its
// pattern's length changed, the track removed), undone first: the notes stay themselves.
TEST (PianoRollUndoKeys, MovedNotesComeBackAsThemselvesWhereOthersStood)
{
    struct MoveCase
    {
        const char* name;
        Steps notes, moved;
        std::function<void (RollInMainWindow&)> move;      // one undo step, through the window
        Steps notesAfterMove;
        std::function<void (RollInMainWindow&)> between;   // none, or one more undo step
    };

    const auto clickNote = [] (RollInMainWindow& w, int step, juce::ModifierKeys mods)
    {
        w.window->click (w.at (step + 0.5, 60), mods);
    };
    const auto rightKey = [] (RollInMainWindow& w) { w.window->key (juce::KeyPress (juce::KeyPress::rightKey)); };
    const auto clickInBar = [] (RollInMainWindow& w, juce::Component& c)
    {
        w.window->click ((c.getScreenBounds().getCentre() - w.main->getScreenPosition()).toFloat());
    };

    const MoveCase cases[] = {
        { "two notes moved right by a key, one onto the other's place", { 0, 8, 9 }, { 8, 9 }, rightKey, { 0, 9, 10 }, {} },
        { "three notes moved left by a key, two onto the others' places", { 0, 8, 9, 10 }, { 8, 9, 10 },
          [] (RollInMainWindow& w) { w.window->key (juce::KeyPress (juce::KeyPress::leftKey)); },
          { 0, 7, 8, 9 }, {} },
        { "two notes dragged right by the mouse, one onto the other's place", { 0, 8, 9 }, { 8, 9 },
          [] (RollInMainWindow& w)
          {
              w.window->press (w.at (9.5, 60));
              w.window->drag (w.at (9.9, 60));
              w.window->drag (w.at (10.5, 60));
              w.window->release (w.at (10.5, 60));
          },
          { 0, 9, 10 }, {} },
        { "moved by a key, then the pattern's length changed", { 0, 8, 9 }, { 8, 9 }, rightKey, { 0, 9, 10 },
          [] (RollInMainWindow& w)
          {
              // The arrow: the box's text takes a click for typing.
              auto& combo = w.main->getPatternUpperBar().getLengthCombo();
              const auto box = combo.getScreenBounds();
              w.window->click ((juce::Point<int> (box.getRight() - box.getHeight() / 2, box.getCentreY())
                                - w.main->getScreenPosition()).toFloat());
              auto* menu = DesktopHelpers::findMenu (TestWindow::patientMs);
              ASSERT_NE (menu, nullptr);
              TestWindow::pump (300);   // a menu ignores a release right after it opens
              auto* item = findMenuItem (*menu, "16 beats");
              ASSERT_NE (item, nullptr);
              TestWindow::clickComponent (*item);
              ASSERT_TRUE (TestWindow::pumpUntil ([&w] { return w.pattern->getNumBeats() == 16 && waitForRows (*w.main); }));
          } },
        { "moved by a key, then the track removed", { 0, 8, 9 }, { 8, 9 }, rightKey, { 0, 9, 10 },
          [clickInBar] (RollInMainWindow& w) { clickInBar (w, w.main->getPatternUpperBar().getRemoveButton()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RollInMainWindow w;
        auto& actions = w.document.getActionManager();
        w.document.editTool = PianoRoll::selectTool;
        w.track().clearSteps (0, -1);
        for (int step : c.notes)
            w.track().setNote (step, 60, note (0.5f, 120, false), true);
        actions.clear();

        const auto showNotes = [&w]
        {
            ASSERT_TRUE (waitForRows (*w.main));
            auto& roll = w.roll();
            roll.setVerticalScroll ((float) (roll.getNumRows() - 1 - roll.noteNumberToRow (60)) * roll.getRowHeight()
                                    - (float) roll.getHeight() / 2.0f);
            ASSERT_TRUE (w.window->focus (roll));
        };
        showNotes();

        bool first = true;
        for (int step : c.moved)
        {
            clickNote (w, step, first ? juce::ModifierKeys() : shift);
            first = false;
        }
        ASSERT_EQ (stepsOfNotes (w.track(), true), c.moved);
        ASSERT_EQ (actions.getNumActions(), 0);

        c.move (w);
        ASSERT_EQ (actions.getNumActions(), 1);
        ASSERT_EQ (stepsOfNotes (w.track(), false), c.notesAfterMove);

        clickNote (w, 0, {});
        ASSERT_EQ (actions.getNumActions(), 1);
        ASSERT_EQ (stepsOfNotes (w.track(), true), Steps ({ 0 }));

        if (c.between)
        {
            c.between (w);
            ASSERT_EQ (actions.getNumActions(), 2);
            w.window->key (juce::KeyPress ('z', ctrl, 0));
            TestWindow::pump (10);
            ASSERT_EQ (actions.getCursor(), 1);
            showNotes();
            EXPECT_EQ (stepsOfNotes (w.track(), false), c.notesAfterMove) << "after the step between was undone";
            EXPECT_EQ (stepsOfNotes (w.track(), true), Steps ({ 0 })) << "after the step between was undone";
        }

        w.window->key (juce::KeyPress ('z', ctrl, 0));
        TestWindow::pump (10);
        EXPECT_EQ (stepsOfNotes (w.track(), false), c.notes) << "after Ctrl+Z";
        EXPECT_EQ (stepsOfNotes (w.track(), true), c.notes) << "after Ctrl+Z";

        w.window->key (juce::KeyPress ('y', ctrl, 0));
        TestWindow::pump (10);
        EXPECT_EQ (stepsOfNotes (w.track(), false), c.notesAfterMove) << "after Ctrl+Y";
        EXPECT_EQ (stepsOfNotes (w.track(), true), Steps ({ 0 })) << "after Ctrl+Y";
    }
}

// Ctrl+Z and Ctrl+Y build the row of the track they change anew. The roll that had the keys
// keeps them: the arrows and Delete go on acting on the notes it shows selected, without a
// click on the roll first. Notes at 0 and 8; the person selects the one at 8.
TEST (PianoRollUndoKeys, TheRollKeepsItsKeysThroughUndoAndRedo)
{
    const juce::KeyPress right (juce::KeyPress::rightKey), erase (juce::KeyPress::deleteKey);
    const juce::KeyPress undo ('z', ctrl, 0), redo ('y', ctrl, 0);

    const struct
    {
        const char* name;
        std::vector<juce::KeyPress> keys;
        Steps notesAfter;
    } cases[] = {
        { "Right, Ctrl+Z, Right", { right, undo, right }, { 0, 9 } },
        { "Right, Ctrl+Z, Ctrl+Y, Right", { right, undo, redo, right }, { 0, 10 } },
        { "Delete, Ctrl+Z, Delete", { erase, undo, erase }, { 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RollInMainWindow w;
        w.document.editTool = PianoRoll::selectTool;
        w.track().clearSteps (0, -1);
        w.track().setNote (0, 60, note (0.5f, 120, false), true);
        w.track().setNote (8, 60, note (0.5f, 120, false), true);
        w.document.getActionManager().clear();

        auto& roll = w.roll();
        roll.setVerticalScroll ((float) (roll.getNumRows() - 1 - roll.noteNumberToRow (60)) * roll.getRowHeight()
                                - (float) roll.getHeight() / 2.0f);
        ASSERT_TRUE (w.window->focus (roll));   // the window in front
        w.window->click (w.at (8.5, 60));
        ASSERT_EQ (stepsOfNotes (w.track(), true), Steps ({ 8 }));

        for (const auto& key : c.keys)
        {
            w.window->key (key);
            TestWindow::pump (10);
        }

        EXPECT_EQ (stepsOfNotes (w.track(), false), c.notesAfter);
        EXPECT_TRUE (w.roll().hasKeyboardFocus (false));
    }
}

// So does the row: a velocity drawn in its lane leaves the keys with the row, and A still hides
// and shows the lanes after Ctrl+Z and after Ctrl+Y.
TEST (PianoRollUndoKeys, TheRowKeepsItsKeysThroughUndoAndRedo)
{
    RollInMainWindow w;
    w.track().clearSteps (0, -1);
    w.track().setNote (8, 60, note (0.5f, 120, false), true);
    w.document.getActionManager().clear();

    ASSERT_TRUE (w.window->focus (w.roll()));
    w.window->key (juce::KeyPress ('a'));
    ASSERT_TRUE (w.track().showDetailView);

    auto& lane = velocityLane (w.row());
    const StepGeometry geometry (w.document, w.track().getSubdiv(), w.track().getNumSteps());
    w.document.editTool = PianoRoll::editTool;
    w.window->click (w.main->getLocalPoint (&lane, juce::Point<float> (geometry.stepToX (8.5) + 0.5f, lane.valueToY (0.9f))));
    ASSERT_EQ (w.document.getActionManager().getNumActions(), 1);
    ASSERT_TRUE (w.row().hasKeyboardFocus (false));

    for (const auto& [name, key] : { std::pair ("Ctrl+Z", juce::KeyPress ('z', ctrl, 0)),
                                     std::pair ("Ctrl+Y", juce::KeyPress ('y', ctrl, 0)) })
    {
        SCOPED_TRACE (name);
        const float before = w.track().getNoteEvent (8, 60).velocity;
        w.window->key (key);
        TestWindow::pump (10);
        ASSERT_NE (w.track().getNoteEvent (8, 60).velocity, before);

        w.window->key (juce::KeyPress ('a'));
        EXPECT_FALSE (w.track().showDetailView);
        w.window->key (juce::KeyPress ('a'));
        EXPECT_TRUE (w.track().showDetailView);
    }
}

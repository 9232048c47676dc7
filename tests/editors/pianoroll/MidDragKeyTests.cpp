#include "RollInMainWindow.h"

#include <set>
#include <tuple>

using namespace RollTest;

namespace
{
// What the roll shows at rest: every note with its length.
using RestingNotes = std::set<std::tuple<int, int, int>>;   // (step, note, ticks)

RestingNotes restingNotesOf (const Track& track)
{
    RestingNotes notes;
    for (int s = 0; s < track.getNumSteps(); ++s)
        for (int n = 0; n < Track::numNotes; ++n)
            if (const auto& cell = track.getNoteEvent (s, n); cell.present)
                notes.insert ({ s, n, cell.durationTick });
    return notes;
}

struct MidDragKey
{
    const char* name;
    juce::KeyPress key;
};

juce::KeyPress withCtrl (char c) { return juce::KeyPress (c, ctrl, 0); }
}

// A key pressed while notes are being moved or resized must not leave an undo step whose state
// was never on screen: the notes at rest before the press, after the release, and the states of
// the history before are all undo and redo may show.
TEST (PianoRollMidDragKeys, UndoAndRedoVisitOnlyStatesThatWereOnScreen)
{
    const MidDragKey keys[] {
        { "Delete", juce::KeyPress (juce::KeyPress::deleteKey) },
        { "Backspace", juce::KeyPress (juce::KeyPress::backspaceKey) },
        { "Ctrl+X", withCtrl ('x') },
        { "Ctrl+C", withCtrl ('c') },
        { "Ctrl+V", withCtrl ('v') },
        { "Ctrl+A", withCtrl ('a') },
        { "Ctrl+D", withCtrl ('d') },
        { "Ctrl+G", withCtrl ('g') },
        { "Ctrl+M", withCtrl ('m') },
        { "Up", juce::KeyPress (juce::KeyPress::upKey) },
        { "Ctrl+Z", withCtrl ('z') },
        { "Ctrl+Y", withCtrl ('y') },
    };

    for (const bool resize : { false, true })
    {
        for (const auto& k : keys)
        {
            SCOPED_TRACE (juce::String (resize ? "resize, " : "move, ") + k.name);
            RollInMainWindow w;
            auto& actions = w.document.getActionManager();
            auto& track = w.track();
            track.clearSteps (0, -1);
            track.stepView = false;   // notes as bars, with ends to drag
            actions.clear();

            std::vector<RestingNotes> seen { restingNotesOf (track) };

            // One step in the history before the gesture.
            auto earlier = std::make_unique<NonRecoverableTrackContnetChangeAction> (&w.document, w.pattern->getUuid());
            earlier->captureBefore (track);
            track.setNote (4, 60, note (0.5f, 240, true), true);
            track.setNote (4, 62, note (0.5f, 240, true), true);
            track.setNote (9, 64, note (0.5f, 120, false), true);
            earlier->captureAfter (track);
            actions.perform (std::move (earlier));
            seen.push_back (restingNotesOf (track));

            // Something to paste, at the step under the play cursor.
            CopiedNote copied;
            copied.step = 0;
            copied.noteNo = 66;
            copied.data = note (0.5f, 120, false);
            w.document.noteClipboard = { copied };

            auto& roll = w.roll();
            roll.setVerticalScroll ((float) (roll.getNumRows() - 1 - roll.noteNumberToRow (61)) * roll.getRowHeight()
                                    - (float) roll.getHeight() / 2.0f);
            ASSERT_TRUE (w.window->focus (roll));

            w.document.editTool = resize ? PianoRoll::editTool : PianoRoll::selectTool;
            // A move grabs the body, a resize the right end (2 steps long at 4 steps per beat).
            const auto from = resize ? w.at (6.0, 60) + juce::Point<float> (-1.0f, 0.0f) : w.at (4.3, 60);
            w.window->press (from);
            w.window->drag (from + juce::Point<float> (20.0f, 0.0f));
            w.window->drag (from + juce::Point<float> (40.0f, 0.0f));
            ASSERT_TRUE (track.isMovingNotes() || track.isResizingNotes());

            w.window->key (k.key);
            TestWindow::pump (20);

            // An undo that replaced the track ended the gesture: what it shows was on screen.
            if (! w.track().isMovingNotes() && ! w.track().isResizingNotes())
                seen.push_back (restingNotesOf (w.track()));

            w.window->drag (from + juce::Point<float> (41.0f, 0.0f));
            w.window->release (from + juce::Point<float> (41.0f, 0.0f));
            TestWindow::pump (20);
            seen.push_back (restingNotesOf (w.track()));

            const auto wasSeen = [&seen] (const RestingNotes& notes)
            {
                return std::find (seen.begin(), seen.end(), notes) != seen.end();
            };

            for (int guard = 0; actions.canUndo() && guard < 10; ++guard)
            {
                actions.undo();
                TestWindow::pump (10);
                EXPECT_TRUE (wasSeen (restingNotesOf (w.track()))) << "after an undo";
            }

            for (int guard = 0; actions.canRedo() && guard < 10; ++guard)
            {
                actions.redo();
                TestWindow::pump (10);
                EXPECT_TRUE (wasSeen (restingNotesOf (w.track()))) << "after a redo";
            }

            EXPECT_TRUE (w.track().getSoundingAudition().count == 0);
        }
    }
}

// The note commands are refused while the drag lasts, as the arrows are: the key is taken and
// nothing changes until the release.
TEST (PianoRollMidDragKeys, NoteCommandsAreRefusedWhileNotesMove)
{
    const juce::KeyPress keys[] { juce::KeyPress (juce::KeyPress::deleteKey), juce::KeyPress (juce::KeyPress::backspaceKey),
                                  withCtrl ('x'), withCtrl ('v'), withCtrl ('d'), withCtrl ('g'), withCtrl ('m'), withCtrl ('a') };

    for (const auto& key : keys)
    {
        SCOPED_TRACE (key.getTextDescription());
        RollHarness h;
        h.track->setNote (4, 60, note (0.5f, 120, true), false);
        h.track->setNote (7, 62, note (0.5f, 120, false), false);
        h.document.noteClipboard = { CopiedNote { 0, 66, note() } };
        h.showRow (60);
        ASSERT_TRUE (h.window->focus (*h.roll));
        h.document.getActionManager().clear();

        const auto from = h.at (4.3, 60);
        h.press (from);
        h.drag (from + juce::Point<float> (40.0f, 0.0f));
        ASSERT_TRUE (h.track->isMovingNotes());

        EXPECT_TRUE (h.key (key));
        EXPECT_EQ (h.undoCount(), 0);
        EXPECT_TRUE (h.track->getNoteEvent (4, 60).present);
        EXPECT_FALSE (h.track->getNoteEvent (7, 62).selected);
        EXPECT_TRUE (h.track->isMovingNotes());

        h.release (from + juce::Point<float> (40.0f, 0.0f));
        EXPECT_EQ (h.undoCount(), 1);
        EXPECT_TRUE (h.track->getNoteEvent (6, 60).present);
        EXPECT_TRUE (h.track->getNoteEvent (7, 62).present);
        EXPECT_FALSE (h.track->getNoteEvent (0, 66).present);
        EXPECT_TRUE (h.nothingSounds());
    }
}

/*
 * Runs the piano roll, the level lanes and the common ruler through setups with nothing to lay
 * out: folded rows without notes, an inverted note range, zero steps, zero or tiny sizes, extreme
 * zooms, a pattern with no tracks and no current pattern. Each NoRowsNoStepsAndNoSize case builds
 * a fresh RollHarness, applies its setUp, clears the undo history and hands the harness to
 * exercise, which paints and then feeds mouse, wheel, key and timer input. A case passes if
 * nothing crashes, nothing is left sounding and the roll holds no pending action.
 */
#include "RollTestSupport.h"

#include "editors/CommonRulerView.h"
#include "editors/LevelView.h"

using namespace RollTest;

namespace
{
// Everything a user can do to the views, through the window: none of it may crash, divide by
// zero or turn a NaN into an integer (the sanitizer build checks), or change the song.
void exercise (RollHarness& h)
{
    // The first paint runs the layout and drawing code on the degenerate setup before any input;
    // the image itself is not checked.
    const auto image = TestWindow::snapshot (*h.roll);
    juce::ignoreUnused (image);

    // Every tool meets the same five points, including one far past the roll and one at negative
    // coordinates, so hit tests get positions with no row or step under them.
    for (int tool : { PianoRoll::selectTool, PianoRoll::editTool, PianoRoll::eraseTool })
    {
        h.document.editTool = tool;
        for (juce::Point<float> p : { juce::Point<float> (5, 5), { 30, 20 }, { 200, 60 }, { 2000, 900 }, { -10, -10 } })
        {
            h.press (p);
            h.drag (p + juce::Point<float> (35, 25));
            h.release (p + juce::Point<float> (35, 25));
            h.rightClick (p);
            // A right-click may open a popup; dismissing it here keeps a menu from staying open
            // into the next point or tool.
            juce::PopupMenu::dismissAllActiveMenus();
            h.wheel (p, 0.2f);
            // Plain, Ctrl+Shift and Ctrl wheel moves, in both directions, so the roll's wheel
            // handling for each of these modifier sets runs on the degenerate setup.
            h.wheel (p, -0.2f, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier));
            h.wheel (p, 0.2f, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
        }
    }

    // These calls go to the roll directly and reach code that needs no mouse position: the timer,
    // centring, select all, the Up arrow, a key release and paste.
    h.roll->timerCallback();
    h.roll->centreVertically();
    h.roll->keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
    h.roll->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    h.roll->keyStateChanged (false);
    h.roll->keyPressed (juce::KeyPress ('v', juce::ModifierKeys::ctrlModifier, 0));
    // Builds the keyboard menu for note 60, which has no row in the inverted-range and folded
    // cases.
    auto menu = h.roll->createKeyMenu (60);
    juce::ignoreUnused (menu);
    TestWindow::pump (20);
}
}

TEST (PianoRollGuards, NoRowsNoStepsAndNoSize)
{
    struct Case
    {
        const char* name;
        std::function<void (RollHarness&)> setUp;
    };

    // `setNoteRange (70, 60)` gives a low bound above the high one. A vertical zoom of 1.0e6
    // stands for a value read from a file.
    const Case cases[] {
        { "folded without notes", [] (RollHarness& h) { h.track->foldMidiNote = true; } },
        { "an empty note range", [] (RollHarness& h) { h.track->setNoteRange (70, 60); } },
        { "no steps", [] (RollHarness& h) { h.track->setNumBeats (0); } },
        { "zero size", [] (RollHarness& h) { h.roll->setSize (0, 0); } },
        { "narrower than the keyboard", [] (RollHarness& h) { h.roll->setSize (7, 3); } },
        { "a vertical zoom from a file far outside its range", [] (RollHarness& h) { h.track->verticalZoom = 1.0e6; } },
        { "largest zoom", [] (RollHarness& h) { h.document.zoom = 200.0f; h.track->verticalZoom = 2.0; } },
        { "smallest zoom", [] (RollHarness& h) { h.document.zoom = 2.0f; h.track->verticalZoom = 0.25; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RollHarness h;
        c.setUp (h);
        // The setUp may itself record actions; clearing makes exercise start from an empty
        // history.
        h.document.getActionManager().clear();
        exercise (h);

        EXPECT_TRUE (h.nothingSounds());
        EXPECT_FALSE (h.roll->hasPendingAction());
    }
}

// Covers the three lane modes, then the ruler with a pattern that has no tracks and then with no
// current pattern at all.
TEST (PianoRollGuards, LanesAndRulerWithoutStepsOrPattern)
{
    TrevantDocument document;
    auto pattern = document.getCurrentPattern();
    auto track = pattern->getTracks().front();
    PianoRoll roll (document, pattern, track);
    roll.setSize (300, 80);

    for (int mode : { 0, 1, 2 })
    {
        LevelView lane (document, pattern, track, roll, mode);
        lane.setSize (300, 8);      // less than the margins: values map through a negative range
        TestWindow window (lane);

        // With zero beats, the paint, the click and both clearStep calls meet a lane that has no
        // steps; 3.0 and -2.0 are step positions with no step under them.
        track->setNumBeats (0);
        TestWindow::snapshot (lane);
        window.click ({ 50.0f, 4.0f });
        lane.clearAll();
        lane.clearStep (3.0);
        lane.clearStep (-2.0);
        // Steps and a selected note come back, so the select drag runs from inside the 8 px lane
        // to 40 px above it, with values pushed past the top.
        track->setNumBeats (8);
        track->setNote (0, 60, note(), false);
        document.editTool = PianoRoll::selectTool;
        window.press ({ 30.0f, 4.0f });
        window.drag ({ 30.0f, -40.0f });
        window.release ({ 30.0f, -40.0f });
        TestWindow::snapshot (lane);
    }

    CommonRulerView ruler (document);
    ruler.setSize (300, 20);
    TestWindow window (ruler);

    // The loop walks a copy taken before the first removal, so it never walks the list it changes.
    const auto tracks = pattern->getTracks();
    for (const auto& t : tracks)
        pattern->removeTrack (t->getUuid());
    ASSERT_TRUE (pattern->getTracks().empty());
    TestWindow::snapshot (ruler);
    window.click ({ 50.0f, 10.0f });

    document.setCurrentPattern (nullptr);
    // The flag is cleared first, so the check below counts only the click and wheel on a ruler
    // with no pattern.
    document.resetRequested.store (false);
    TestWindow::snapshot (ruler);
    window.click ({ 50.0f, 10.0f });
    window.wheel ({ 50.0f, 10.0f }, 0.2f);
    EXPECT_FALSE (document.resetRequested.load());

    document.setCurrentPattern (pattern);
}

#include "RollInMainWindow.h"

#include "editors/PatternSelectorComponent.h"
#include "editors/patterns/PatternThumbnail.h"
#include "editors/pianoroll/NoteClipboard.h"
#include "ui/SkeltonResizerComponent.h"

using namespace RollTest;

namespace
{
struct ScrolledRollWindow : RollInMainWindow
{
    juce::Point<float> inRoll (juce::Point<float> local) const { return main->getLocalPoint (&roll(), local); }
};
}

// Undo and redo put a rebuilt track in place; its row keeps the rows where the person had
// scrolled them, as do the layout changes that only resize the roll.
TEST (PianoRollScroll, UndoRedoAndRelayoutKeepTheRowsWhereTheyWere)
{
    ScrolledRollWindow w;
    const float centred = w.roll().getVerticalScroll();

    // Five wheel notches up, through the window: the rows move away from the centred place.
    const auto middle = w.inRoll ({ 200.0f, 40.0f });
    w.window->move (middle);
    for (int i = 0; i < 5; ++i)
        w.window->wheel (middle, 50.0f / 256.0f);
    const float scrolled = w.roll().getVerticalScroll();
    ASSERT_GT (std::abs (scrolled - centred), 50.0f);

    // A note drawn with the pencil, then undone and done again with the keys.
    w.document.editTool = PianoRoll::editTool;
    w.window->click (w.inRoll ({ 150.0f, 30.0f }));
    ASSERT_EQ (w.document.getActionManager().getNumActions(), 1);
    ASSERT_TRUE (w.window->focus (w.roll()));

    struct Step
    {
        const char* name;
        std::function<void()> perform;
    };

    const Step steps[] {
        { "undo", [&w] { w.window->key (juce::KeyPress ('z', ctrl, 0)); } },
        { "redo", [&w] { w.window->key (juce::KeyPress ('y', ctrl, 0)); } },
        { "narrow header", [&w] { auto& grip = w.main->getPatternView().getTrackPanel (0)->getHeaderGrip();
                                  w.window->doubleClick (w.main->getLocalPoint (&grip, grip.getLocalBounds().getCentre()).toFloat()); } },
        { "taller window", [&w] { w.main->setSize (1100, 560); } },
    };

    // Held, so that a rebuilt track cannot take the freed one's address.
    const auto trackBefore = w.document.getCurrentPattern()->getTracks().front();

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.perform();
        TestWindow::pump (50);
        EXPECT_FLOAT_EQ (w.roll().getVerticalScroll(), scrolled);
    }

    EXPECT_NE (w.document.getCurrentPattern()->getTracks().front(), trackBefore);
    EXPECT_TRUE (w.document.shrinkModCtrl);
}

// Notes moved with the keys beyond the rows in view take the rows with them, as written notes do.
TEST (PianoRollScroll, NotesMovedOutOfViewWithTheKeysBringTheirRowsIntoView)
{
    ScrolledRollWindow w;
    auto& roll = w.roll();
    ASSERT_TRUE (w.window->focus (roll));
    w.window->key (juce::KeyPress ('a', ctrl, 0));

    const auto selected = [&w] { return NoteClipboard::collectSelection (*w.document.getCurrentPattern()->getTracks().front()); };
    ASSERT_EQ (selected().size(), 4u);

    const auto inView = [&roll] (int note)
    {
        const auto top = roll.getRowTop (roll.noteNumberToRow (note));
        return top >= 0.0f && top + roll.getRowHeight() <= (float) roll.getHeight();
    };

    for (int octave = 1; octave <= 3; ++octave)
    {
        SCOPED_TRACE (octave);
        w.window->key (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0));
        TestWindow::pump (50);
        const auto moved = selected();
        ASSERT_EQ (moved.size(), 4u);
        EXPECT_EQ (moved.front().noteNo, 36 + 12 * octave);
        EXPECT_TRUE (inView (moved.front().noteNo)) << "the moved notes are out of view";
    }
}

// A pattern removed with its tile and brought back with Ctrl+Z shows whole rows, top and bottom,
// where it showed them before.
TEST (PianoRollScroll, APatternRemovedAndUndoneShowsWholeRows)
{
    ScrolledRollWindow w;
    w.document.addNewPattern();
    TestWindow::pump (50);

    const auto wholeRows = [&w]
    {
        const float rows = w.roll().getVerticalScroll() / w.roll().getRowHeight();
        return std::abs (rows - std::round (rows)) < 1.0e-4f;
    };

    ASSERT_EQ (w.document.getCurrentPattern(), w.document.getPatterns()[1]);
    EXPECT_TRUE (wholeRows()) << w.roll().getVerticalScroll();
    const float shown = w.roll().getVerticalScroll();

    w.main->getPatternSelector().getTiles()[1]->removePattern();
    TestWindow::pump (50);
    ASSERT_EQ (w.document.getPatterns().size(), 1u);

    ASSERT_TRUE (w.window->focus (w.roll()));
    w.window->key (juce::KeyPress ('z', ctrl, 0));
    TestWindow::pump (50);

    ASSERT_EQ (w.document.getPatterns().size(), 2u);
    ASSERT_EQ (w.document.getCurrentPattern(), w.document.getPatterns()[1]);
    EXPECT_TRUE (wholeRows()) << w.roll().getVerticalScroll();
    EXPECT_FLOAT_EQ (w.roll().getVerticalScroll(), shown);
}

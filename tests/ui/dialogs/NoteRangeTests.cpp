/*
 * Checks the note range view on the first track of a fresh document: its layout, how the lower and
 * upper notes are kept in order, and how bursts of edits become undo steps on the document's
 * action manager. The view reads time through a function that returns the fixture's now, so tests
 * move the clock by hand. passMs both advances the clock and pumps the loop so the view's timer
 * runs. Each test starts with an empty undo history and an unmodified document. The last two tests
 * open the view as a dialog from the main component and check that closing it still records the
 * open burst.
 */
#include "../DesktopHelpers.h"

#include "core/TrevantDocument.h"
#include "ui/NoteRangeSettingView.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

using namespace DesktopHelpers;

namespace
{
// A document whose new song's track is edited, and the note range view on it, with a clock
// the test moves.
class NoteRange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The history is cleared so action counts in the tests start at zero.
        track = document.getCurrentPattern()->getTracks().front();
        document.getActionManager().clear();
        clearModified();
    }

    void clearModified()
    {
        // Saving to a temporary file is how the document is made unmodified; it leaves the undo
        // history as it is.
        document.saveToFile (juce::File::createTempFile ("range.sng"), false);
        TestWindow::pump (20);
    }

    std::unique_ptr<NoteRangeSettingView> makeView()
    {
        // The clock captures the fixture, so a view must not outlive it.
        return std::make_unique<NoteRangeSettingView> (&document, track, [this] { return now; });
    }

    // Lets the gesture's timer see the time.
    void passMs (juce::int64 ms)
    {
        now += ms;
        TestWindow::pump (150);
    }

    std::pair<int, int> range() const { return { track->getRangeStart(), track->getRangeEnd() }; }

    TrevantDocument document;
    std::shared_ptr<Track> track;
    juce::int64 now = 1000000;
};

TEST_F (NoteRange, ALowerNoteAboveTheUpperOneMeetsIt)
{
    auto view = makeView();
    TestWindow window (*view);
    // One row, 20 high: 10 + 75 = 85 for the label and 85 + 30 = 115 for the upper editor.
    EXPECT_EQ (view->lowerEditor.getBounds(), juce::Rectangle<int> (10, 10, 75, 20));
    EXPECT_EQ (view->toLabel.getBounds(), juce::Rectangle<int> (85, 10, 30, 20));
    EXPECT_EQ (view->upperEditor.getBounds(), juce::Rectangle<int> (115, 10, 75, 20));
    EXPECT_EQ (view->toLabel.getText(), "to");

    // From the full range 0..127, an upper end of 72 gives 0..72.
    view->upperEditor.editor.setValue (72, true);
    EXPECT_EQ (range(), std::make_pair (0, 72));

    // Typed as a user types: C7 (108) lies above C4 (72).
    ASSERT_TRUE (window.focus (view->lowerEditor.editor));
    view->lowerEditor.editor.selectAll();
    window.typeText ("C7");
    window.key (juce::KeyPress (juce::KeyPress::returnKey));

    // The lower end is pulled down to the upper 72, and both editors show C4.
    EXPECT_EQ (range(), std::make_pair (72, 72));
    EXPECT_EQ (view->lowerEditor.editor.getText(), "C4");
    EXPECT_EQ (view->upperEditor.editor.getText(), "C4");

    // The upper end below the lower one meets it the same way.
    view->upperEditor.editor.setValue (10, true);
    // An upper end of 10 is raised to the lower 72.
    EXPECT_EQ (range(), std::make_pair (72, 72));
    EXPECT_EQ (view->upperEditor.editor.getValue(), 72);
}

TEST_F (NoteRange, ThreeQuickEditsAreOneUndoStep)
{
    auto view = makeView();
    // Edits 300 ms apart fall within one gesture.
    view->lowerEditor.editor.setValue (10, true);
    now += 300;
    view->upperEditor.editor.setValue (100, true);
    now += 300;
    view->lowerEditor.editor.setValue (20, true);

    // The last edit was at +600, so this is 400 ms after it and still inside the gesture; 200
    // more, 600 ms after it, ends the gesture.
    passMs (400);
    EXPECT_FALSE (document.getActionManager().canUndo());   // still within the gesture
    // Past the gesture's end: its timer records it at its next tick, however late that comes.
    now += 200;
    ASSERT_TRUE (TestWindow::pumpUntil ([this] { return document.getActionManager().canUndo(); }));
    EXPECT_EQ (document.getActionManager().getNumActions(), 1);
    EXPECT_TRUE (document.isModified());

    document.getActionManager().undo();
    // Undo restores 0..127 in one step, and redo gives the burst's final values.
    EXPECT_EQ (range(), std::make_pair (0, 127));
    document.getActionManager().redo();
    EXPECT_EQ (range(), std::make_pair (20, 100));

    // A second burst is a second step.
    view->lowerEditor.editor.setValue (30, true);
    // 700 ms after the 30 ends this burst as a step of its own.
    now += 700;
    EXPECT_TRUE (TestWindow::pumpUntil ([this] { return document.getActionManager().getNumActions() == 2; }));
}

TEST_F (NoteRange, ClosingInTheMiddleOfABurstRecordsIt)
{
    auto view = makeView();
    view->upperEditor.editor.setValue (60, true);
    // Destroying the view records the open burst at once, with no time passed.
    view.reset();

    EXPECT_EQ (document.getActionManager().getNumActions(), 1);
    EXPECT_TRUE (document.isModified());
    document.getActionManager().undo();
    EXPECT_EQ (range(), std::make_pair (0, 127));

    // A burst that ends where it began records nothing.
    clearModified();
    view = makeView();
    view->upperEditor.editor.setValue (60, true);
    // The upper end goes back to 127, its value at the start of the burst, so the count stays at
    // one and the document stays unmodified.
    view->upperEditor.editor.setValue (127, true);
    view.reset();
    EXPECT_EQ (document.getActionManager().getNumActions(), 1);
    EXPECT_FALSE (document.isModified());
}

TEST_F (NoteRange, TheDialogIsSmallAndEscapeMidGestureStillRecords)
{
    TrevantMainComponent main (&document);
    main.updateCheck = [] (const juce::String&, const juce::String&, juce::String&) { return false; };
    main.setSize (900, 600);
    TestWindow window (main);
    window.focus (main);

    main.showNoteRangeDialog (*track);
    auto* dialog = findDialog ("Note range");
    ASSERT_NE (dialog, nullptr);
    auto* view = dynamic_cast<NoteRangeSettingView*> (dialog->getContentComponent());
    ASSERT_NE (view, nullptr);
    // The dialog must be between 100 and 200 wide, between 20 and 100 high, and not resizable.
    EXPECT_LE (dialog->getWidth(), 200);
    EXPECT_LE (dialog->getHeight(), 100);
    EXPECT_GE (dialog->getWidth(), 100);
    EXPECT_GE (dialog->getHeight(), 20);
    EXPECT_FALSE (dialog->isResizable());
    EXPECT_EQ (dialog->getBackgroundColour(), juce::Colour (0xff1f1f1f));
    EXPECT_LE (view->getWidth(), 200);   // the window's limits squeeze the view's 200 x 40 into its frame

    view->lowerEditor.editor.setValue (48, true);
    ASSERT_NE (dialog->getPeer(), nullptr);
    // Escape goes to the dialog's own window and closes it while the gesture is still open.
    dialog->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (TestWindow::pumpUntil ([] { return findDialog ("Note range", 0) == nullptr; }));

    // The value set just before Escape was kept and recorded as one step.
    EXPECT_EQ (range(), std::make_pair (48, 127));
    EXPECT_EQ (document.getActionManager().getNumActions(), 1);
    EXPECT_TRUE (document.isModified());
}

TEST_F (NoteRange, TheMainComponentGoingClosesTheDialogAndKeepsTheBurst)
{
    {
        TrevantMainComponent main (&document);
        main.updateCheck = [] (const juce::String&, const juce::String&, juce::String&) { return false; };
        main.setSize (900, 600);
        main.showNoteRangeDialog (*track);
        auto* dialog = findDialog ("Note range");
        ASSERT_NE (dialog, nullptr);
        dynamic_cast<NoteRangeSettingView*> (dialog->getContentComponent())->upperEditor.editor.setValue (90, true);
    }

    // The pump gives the dialog's closing time to finish before the checks.
    TestWindow::pump (30);
    EXPECT_EQ (findDialog ("Note range", 0), nullptr);
    // The burst was recorded as one step with its value 90 kept.
    EXPECT_EQ (range(), std::make_pair (0, 90));
    EXPECT_EQ (document.getActionManager().getNumActions(), 1);
    EXPECT_TRUE (document.isModified());
}
}

/*
 * Drives a real main component inside a test window with mouse and keyboard to check how pattern
 * rows select, reorder, resize, paint and open modifier windows. The TrackRows fixture makes a
 * three-track document, saves it and clears its undo history, so each test starts unmodified with
 * no recorded actions. It then pumps messages until the pattern view has built its three rows.
 * Helpers turn row-relative points into points in the main component for the window's clicks,
 * drags and keys. The tests read selection, heights, undo counts and the modified flag back from
 * the model. A last test builds rows without a message loop to check their rolls share the main
 * scroll bar and zoom around the mouse.
 */
#include "core/model/Pattern.h"
#include "editors/PatternUpperBar.h"
#include "editors/PianoRoll.h"
#include "editors/TrackPanel.h"
#include "modifiers/PluginButton.h"
#include "modifiers/PluginWindow.h"
#include "modifiers/editors/controls/ModulatorComponent.h"
#include "editors/EditorTestSupport.h"
#include "ui/InsertIndicator.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

using namespace EditorTest;

namespace
{
// Gives one flag per track in track order, so a whole selection can be compared against a literal
// vector.
std::vector<bool> selectionOf (const Pattern& pattern)
{
    std::vector<bool> selected;
    for (auto& track : pattern.getTracks())
        selected.push_back (track->isSelected());
    return selected;
}

// A main window of 1000 x 800 showing a pattern of "Track1" .. "Track3", rows 108 px high.
class TrackRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pattern = document.getCurrentPattern();
        pattern->addNewTrack ({});
        pattern->addNewTrack ({});
        // Saving and then clearing the action manager sets the baseline of an unmodified document
        // with zero actions, which several tests check at their end.
        ASSERT_TRUE (document.saveToFile (scratchFile ("rows.sng"), false));
        document.getActionManager().clear();

        main.setSize (1000, 800);
        window = std::make_unique<TestWindow> (main);
        // The rows come with the main component's first refresh, a message after it was made.
        TestWindow::pumpUntil ([this] { return view().getNumTrackPanels() == 3; });
        // Stops the test here if the rows never appeared while pumping.
        ASSERT_EQ (view().getNumTrackPanels(), 3);
    }

    PatternViewComponent& view() { return main.getPatternView(); }
    // Dereferences the view's panel directly, so i must be one of the three built rows.
    TrackPanel& row (int i) { return *view().getTrackPanel (i); }

    // A point of row i in the window: x in the row, y from its top.
    juce::Point<float> inRow (int i, float x, float y)
    {
        // Subtracting main's screen position gives the row's origin in main's coordinates, which
        // is what the window's mouse calls receive here.
        return (row (i).getScreenPosition() - main.getScreenPosition()).toFloat() + juce::Point<float> (x, y);
    }

    // On the row's "Velocity" caption, which lets the mouse through to the row.
    juce::Point<float> onCaption (int i) { return inRow (i, 180, 12); }

    TrevantDocument document;
    std::shared_ptr<Pattern> pattern;
    // main keeps the document's address, so document is declared before it and outlives it.
    // window, declared last, is destroyed first, before the component it shows.
    TrevantMainComponent main { &document };
    std::unique_ptr<TestWindow> window;
};

TEST_F (TrackRows, ClicksSelectAloneWithCtrlAddAndWithShiftARange)
{
    // A plain click selects only that row, and the record arm moves to its track (rec 1) while row
    // 0's track drops to 0.
    window->click (onCaption (1));
    EXPECT_EQ (selectionOf (*pattern), (std::vector<bool> { false, true, false }));
    EXPECT_EQ (pattern->getTracks()[1]->getRec(), 1);
    EXPECT_EQ (pattern->getTracks()[0]->getRec(), 0);

    // Ctrl adds row 2 and keeps row 1. The shift click that follows then extends the selection to
    // cover all three.
    window->click (onCaption (2), juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (selectionOf (*pattern), (std::vector<bool> { false, true, true }));

    window->click (inRow (0, 60, 10), juce::ModifierKeys::shiftModifier);   // on the name label
    EXPECT_EQ (selectionOf (*pattern), (std::vector<bool> { true, true, true }));

    // A right click on one of several selected rows keeps them for the menu.
    rightClick (*window, onCaption (1));
    EXPECT_EQ (selectionOf (*pattern), (std::vector<bool> { true, true, true }));
    // The pumps let the context menu open before it is dismissed, and let the dismissal settle
    // before the final checks.
    pump();
    juce::PopupMenu::dismissAllActiveMenus();
    pump();

    pump();
    // Selection and record changes made by clicking neither mark the document modified nor add
    // undo actions.
    EXPECT_FALSE (document.isModified());
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

TEST_F (TrackRows, DraggingARowMovesItAsOneStep)
{
    auto* first = &row (0);
    window->click (onCaption (0));   // selected first: a press selects, which is no undo step

    // The press, drags and release all happen inside one expectOneUndoStep block.
    expectOneUndoStep (document, [&]
    {
        window->press (onCaption (0));
        window->drag (inRow (1, 200, 40));
        window->drag (inRow (2, 200, 80));   // the lower half of the last row

        auto& line = view().getInsertIndicator();
        EXPECT_TRUE (line.isVisible());
        // The insert line is 6 px tall, centred on the bottom of row 2, and spans the whole view
        // width.
        EXPECT_EQ (line.getBounds(), juce::Rectangle<int> (0, row (2).getBottom() - 3, view().getWidth(), 6));

        window->release (inRow (2, 200, 80));
        EXPECT_FALSE (line.isVisible());
        EXPECT_EQ (namesOf (*pattern), juce::StringArray ({ "Track2", "Track3", "Track1" }));
        // The same TrackPanel object now sits at index 2, because rows are moved, not rebuilt.
        EXPECT_EQ (&row (2), first);   // the row itself moved along
    });
    // After the block the first panel is back at index 0, so the step has been undone by this
    // point.
    EXPECT_EQ (&row (0), first);

    // Onto its own place: the lower half of the row above it. Nothing recorded or marked.
    window->click (onCaption (1));
    // Saving again clears the modified flag, so the check after the no-op drag means the drag
    // itself marked nothing.
    ASSERT_TRUE (document.saveToFile (scratchFile ("rows.sng"), false));
    expectNoUndoStep (document, [&]
    {
        window->press (onCaption (1));
        window->drag (inRow (0, 200, 80));
        window->release (inRow (0, 200, 80));
    });
    EXPECT_EQ (namesOf (*pattern), juce::StringArray ({ "Track1", "Track2", "Track3" }));
    EXPECT_FALSE (document.isModified());
}

TEST_F (TrackRows, BottomEdgeDoubleClickTogglesHeightWithTheSelectedRowsFollowing)
{
    // Points 2 px above the row's bottom, inside the 4 px bottom-edge strip seen in the layout
    // tests.
    auto edge = [&] (int i) { return inRow (i, 500, (float) row (i).getHeight() - 2); };

    window->doubleClick (edge (0));
    // A double click toggles 108 to 28 and writes the new height to the track's trackHeight.
    // Unselected rows keep their height.
    EXPECT_EQ (row (0).getHeight(), 28);
    EXPECT_EQ (pattern->getTracks()[0]->trackHeight, 28);
    EXPECT_EQ (row (1).getHeight(), 108);

    window->doubleClick (edge (0));
    EXPECT_EQ (row (0).getHeight(), 108);

    // With rows 0 and 2 selected, a double click on row 0 takes both.
    window->click (onCaption (0));
    window->click (onCaption (2), juce::ModifierKeys::ctrlModifier);
    window->doubleClick (edge (0));
    EXPECT_EQ (row (0).getHeight(), 28);
    EXPECT_EQ (row (1).getHeight(), 108);
    EXPECT_EQ (row (2).getHeight(), 28);
    // The view's height is the sum of its rows, which stack with no gaps, so row 2 starts at 28 +
    // 108 = 136.
    EXPECT_EQ (view().getHeight(), 28 + 108 + 28);
    EXPECT_EQ (row (2).getY(), 28 + 108);

    pump();
    // Height changes mark the document modified but record no undo action.
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

TEST_F (TrackRows, DraggingTheBottomEdgeResizesTheSelectedRows)
{
    window->click (onCaption (0));
    window->click (onCaption (1), juce::ModifierKeys::ctrlModifier);

    // y 106 falls within the last 4 px of a 108 px row, on its bottom edge.
    const auto start = inRow (0, 500, 106);
    window->press (start);
    window->drag (start + juce::Point<float> (0, 30));
    window->release (start + juce::Point<float> (0, 30));
    // Dragging 30 px down gives 108 + 30 = 138 to both selected rows. Row 2 is not selected and
    // keeps 108.
    EXPECT_EQ (row (0).getHeight(), 138);
    EXPECT_EQ (row (1).getHeight(), 138);
    EXPECT_EQ (pattern->getTracks()[1]->trackHeight, 138);
    EXPECT_EQ (row (2).getHeight(), 108);

    // Never below 28.
    const auto again = inRow (2, 500, 106);
    window->press (again);
    window->drag (again + juce::Point<float> (0, -200));
    window->release (again + juce::Point<float> (0, -200));
    EXPECT_EQ (row (2).getHeight(), 28);
    // With row 2 clamped at 28, the view is 138 + 138 + 28 = 304 px tall.
    EXPECT_EQ (view().getHeight(), 138 + 138 + 28);
}

TEST_F (TrackRows, KeysSelectAllAndToggleTheLanes)
{
    window->click (onCaption (1));
    // Keys are sent to the focused component, so the row must take focus first.
    ASSERT_TRUE (window->focus (row (1)));

    EXPECT_TRUE (window->key (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (selectionOf (*pattern), (std::vector<bool> { true, true, true }));
    // Select-all makes the last track the last-selected one.
    EXPECT_EQ (pattern->lastSelectedTrack, pattern->getTracks()[2]->getUuid());

    // A plain 'a' toggles the focused row's detail view, growing it from 108 to 268 and the view
    // to match. A second 'a' turns it back off.
    EXPECT_TRUE (window->key (juce::KeyPress ('a')));
    EXPECT_TRUE (pattern->getTracks()[1]->showDetailView);
    EXPECT_EQ (row (1).getHeight(), 268);
    EXPECT_EQ (view().getHeight(), 108 + 268 + 108);

    EXPECT_TRUE (window->key (juce::KeyPress ('a')));
    EXPECT_EQ (row (1).getHeight(), 108);
    // Unhandled keys report false, leaving them for other components.
    EXPECT_FALSE (window->key (juce::KeyPress ('q')));
}

TEST_F (TrackRows, PaintsTheSelectedHeaderAndTheColourStrip)
{
    // The colour is set before the click, so the repaint it triggers uses it.
    pattern->getTracks()[0]->trackColour = juce::Colour (0xff2080c0);
    window->click (onCaption (1));
    pump();

    auto selected = TestWindow::snapshot (row (1));
    auto other = TestWindow::snapshot (row (0));
    // Right of the modifier columns' buttons: the header's own background.
    EXPECT_EQ (argbAt (selected, 60, 23), 0xff525252u);    // header, between the name and the cells
    EXPECT_EQ (argbAt (other, 60, 23), 0xff212121u);
    // Near the header's right end, just left of the grip, the header colour also follows
    // selection.
    EXPECT_EQ (argbAt (selected, 381 - 8, 95), 0xff525252u);
    EXPECT_EQ (argbAt (other, 381 - 8, 95), 0xff212121u);
    // The left strip of the row shows the track's own colour.
    EXPECT_EQ (argbAt (other, 5, 50), 0xff2080c0u);
    // Row 0's top pixel row has its own colour, separate from the unselected header.
    EXPECT_EQ (argbAt (other, 100, 0), 0xff3d3d3du);
}

TEST_F (TrackRows, AModifierButtonOpensItsWindowInTheMainWindow)
{
    auto& button = *row (1).getModifierButtons()[4];   // Shift
    EXPECT_EQ (row (1).getModifierWindow (4), nullptr);
    EXPECT_EQ (row (1).ownedWindows.size(), 0);

    // On the body, right of the LED square.
    const auto at = (button.getScreenPosition() - main.getScreenPosition()).toFloat()
                    + juce::Point<float> ((float) button.getHeight() + 20.0f, (float) button.getHeight() / 2.0f);
    // this-> is needed because the local named window below hides the fixture's member of the same
    // name.
    this->window->click (at);

    auto* window = row (1).getModifierWindow (4);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    // The window is added as a child of the main component rather than as a desktop window, and
    // appears at the clicked x.
    EXPECT_EQ (window->getParentComponent(), &main);
    EXPECT_EQ (window->getX(), (int) at.x);
    EXPECT_EQ (window->getName(), pattern->getTracks()[1]->getModulators()[4]->getDisplayName());
    EXPECT_EQ (row (1).ownedWindows.size(), 1);
    // Opening a window changes nothing recorded in the undo history.
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

TEST_F (TrackRows, EveryModifierButtonOpensTheEditorOfItsModifierOnceMade)
{
    auto& buttons = row (0).getModifierButtons();
    ASSERT_EQ (buttons.size(), 11u);

    // Round 0 makes each window on its first click. Round 1 checks that the same window object
    // comes back.
    for (int round = 0; round < 2; ++round)
    {
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            auto& button = *buttons[i];
            const auto at = (button.getScreenPosition() - main.getScreenPosition()).toFloat()
                            + juce::Point<float> ((float) button.getHeight() + 10.0f, (float) button.getHeight() / 2.0f);
            auto* before = row (0).getModifierWindow (i);
            window->click (at);

            auto* opened = row (0).getModifierWindow (i);
            ASSERT_NE (opened, nullptr) << i;
            EXPECT_TRUE (opened->isVisible()) << i;
            EXPECT_EQ (opened->getName(), button.getModulator()->getDisplayName()) << i;
            auto* editor = dynamic_cast<ModulatorComponent*> (opened->getContentComponent());
            ASSERT_NE (editor, nullptr) << i;
            EXPECT_EQ (editor->getModulator(), button.getModulator()) << i;

            // Opened again, the window made the first time shows.
            if (round == 1)
                EXPECT_EQ (opened, before) << i;

            // Closing and pumping leaves the window owned by the row, since the count below stays
            // at 11 after both rounds rather than growing to 22.
            opened->closeButtonPressed();
            pump();
        }

        EXPECT_EQ (row (0).ownedWindows.size(), 11);
    }

    // Only the row whose buttons were clicked owns any windows.
    EXPECT_EQ (row (1).ownedWindows.size(), 0);
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

TEST (TrackRowsInTheMainWindow, RollsScrollThroughTheWindowsScrollBarFromTheStart)
{
    // Rows built at once, before any message loop ran: the rolls' own timers have not ticked.
    TrevantDocument document;
    document.getCurrentPattern()->addNewTrack ({});
    TrevantMainComponent main (&document);
    main.setSize (1000, 600);
    auto& view = main.getPatternView();
    // Rows are rebuilt by hand here, since no message is pumped to trigger the first refresh.
    view.rebuildTrackPanels();
    ASSERT_EQ (view.getNumTrackPanels(), 2);

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (view.getTrackPanel (i)->getPianoRoll().getHorizontalScrollBar(), &main.getScrollBar());

    // A row made later, for a new track, too.
    document.getCurrentPattern()->addNewTrack ({});
    view.rebuildTrackPanels();
    ASSERT_EQ (view.getNumTrackPanels(), 3);
    EXPECT_EQ (view.getTrackPanel (2)->getPianoRoll().getHorizontalScrollBar(), &main.getScrollBar());

    // A wheel turn with Ctrl+Shift at once keeps the beat under the mouse.
    main.getScrollBar().setCurrentRangeStart (0.0, juce::sendNotificationSync);
    auto& roll = view.getTrackPanel (0)->getPianoRoll();
    // A zoom of 20 and scroll 0 fix which beat lies under x 220 before the wheel turn.
    document.zoom = 20.0f;
    const float beatBefore = document.convertPosition (220.0f, true);
    const juce::MouseWheelDetails wheel { 0.0f, 50.0f / 256.0f, false, false, false };
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 220.0f, 10.0f }, mods,
                              juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &roll, &roll,
                              juce::Time::getCurrentTime(), { 220.0f, 10.0f }, juce::Time::getCurrentTime(), 1, false);
    roll.handleWheel (e, wheel, true);
    // One Ctrl+Shift wheel step of 50/256 takes the zoom from 20 to 24. The scroll then moves
    // right so the beat under x 220 stays within 1e-3.
    EXPECT_FLOAT_EQ (document.zoom, 24.0f);
    EXPECT_GT (document.horizontalScroll, 0.0f);
    EXPECT_NEAR (document.convertPosition (220.0f, true), beatBefore, 1.0e-3f);
}
}

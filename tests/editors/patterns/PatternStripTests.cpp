/*
 * Tests for the pattern strip: how it lays out its tiles, keeps tile objects across reorders and
 * removals, selects, adds, duplicates, removes and renames patterns, reorders them by Ctrl-drag,
 * paints, and drops tiles onto the song strip. The fixture builds three patterns in a shown window
 * and drives real mouse events through TestWindow, then checks the document's patterns, its
 * current pattern and how many undo steps the action manager recorded. The drop tests build a
 * whole main component instead, so that a tile can be dragged from the selector onto the song's
 * structure view.
 */
#include "core/model/Pattern.h"
#include "editors/PatternSelectorComponent.h"
#include "editors/SongView.h"
#include "editors/patterns/PatternThumbnail.h"
#include "editors/song/SongStructureView.h"
#include "editors/EditorTestSupport.h"
#include "support/FirstRefresh.h"
#include "ui/TrevantMainComponent.h"

using namespace EditorTest;

namespace
{
// Collects the names in the document's order, so that one StringArray comparison checks both the
// names and their order.
juce::StringArray patternNames (TrevantDocument& document)
{
    juce::StringArray names;
    for (auto& pattern : document.getPatterns())
        names.add (pattern->getName());
    return names;
}

// A strip of 880 x 50 in a window over a document of three patterns "A", "B", "C".
class PatternStrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document.getPatterns()[0]->setName ("A");
        document.addNewPattern()->setName ("B");
        document.addNewPattern()->setName ("C");
        document.setCurrentPattern (document.getPatterns()[0]);
        // Clearing here keeps the renames and additions of the setup out of every later undo-step
        // count.
        document.getActionManager().clear();

        strip.setSize (880, 50);
        // The tiles are built from this update before the window shows the strip; pump then lets
        // pending asynchronous work settle.
        strip.docInfoUpdated (DocInfoFlag::all);
        window = std::make_unique<TestWindow> (strip);
        pump();
    }

    PatternThumbnail& tile (int i) { return *strip.getTiles()[(size_t) i]; }
    juce::Point<float> centreOf (int i) { return tile (i).getBounds().getCentre().toFloat(); }

    TrevantDocument document;
    PatternSelectorComponent strip { document };
    std::unique_ptr<TestWindow> window;
};

// Worked numbers: at 880 px the three tiles sit at 0, 80 and 160 and the plus at 240. At 200 px
// tile 2 is clipped to 200 - 160 = 40 and the plus has no room; at 150 px tile 1 gets 150 - 80 =
// 70 and tile 2 nothing.
TEST_F (PatternStrip, LaysTilesOutIn80PxSlotsThatShrinkWhenFull)
{
    ASSERT_EQ (strip.getTiles().size(), 3u);
    EXPECT_EQ (tile (0).getBounds(), juce::Rectangle<int> (0, 0, 80, 48));
    EXPECT_EQ (tile (1).getBounds(), juce::Rectangle<int> (80, 0, 80, 48));
    EXPECT_EQ (tile (2).getBounds(), juce::Rectangle<int> (160, 0, 80, 48));
    EXPECT_EQ (strip.getAdditionTile().getBounds(), juce::Rectangle<int> (240, 0, 80, 48));
    EXPECT_EQ (tile (1).getNameLabel().getText(), "B");

    strip.setSize (200, 50);
    EXPECT_EQ (tile (2).getBounds(), juce::Rectangle<int> (160, 0, 40, 48));
    EXPECT_EQ (strip.getAdditionTile().getWidth(), 0);

    strip.setSize (150, 50);
    EXPECT_EQ (tile (1).getBounds(), juce::Rectangle<int> (80, 0, 70, 48));
    EXPECT_EQ (tile (2).getWidth(), 0);
}

TEST_F (PatternStrip, KeepsTheTilesOfPatternsThatStay)
{
    // The addresses are kept to show that the strip reuses tile objects instead of rebuilding
    // them.
    auto* second = &tile (1);
    auto* third = &tile (2);

    // Moving C to the front gives C, A, B: the old third tile comes first and the old second (B's)
    // comes last. Removing A next leaves C, B with the same two tiles.
    document.movePattern (document.getPatterns()[2]->getUuid(), 0);
    ASSERT_EQ (strip.getTiles().size(), 3u);
    EXPECT_EQ (&tile (0), third);
    EXPECT_EQ (&tile (2), second);
    EXPECT_EQ (tile (0).getX(), 0);

    document.removePattern (document.getPatterns()[1]->getUuid(), false);
    ASSERT_EQ (strip.getTiles().size(), 2u);
    EXPECT_EQ (&tile (0), third);
    EXPECT_EQ (&tile (1), second);
}

TEST_F (PatternStrip, AClickMakesThePatternCurrent)
{
    window->click (centreOf (2));
    EXPECT_EQ (document.getCurrentPattern(), document.getPatterns()[2]);

    // The right button too, before its menu.
    rightClick (*window, centreOf (1));
    // A right click selects as a left one does; selecting records no undo action, even once the
    // menu is dismissed.
    EXPECT_EQ (document.getCurrentPattern(), document.getPatterns()[1]);
    pump();
    juce::PopupMenu::dismissAllActiveMenus();
    pump();
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

TEST_F (PatternStrip, PlusAddsAPatternAsOneStep)
{
    const auto plus = strip.getAdditionTile().getBounds().getCentre().toFloat();

    expectOneUndoStep (document, [&]
    {
        window->click (plus);
        // The new pattern comes last, is named by its count and becomes current.
        EXPECT_EQ (patternNames (document), juce::StringArray ({ "A", "B", "C", "Pattern4" }));
        EXPECT_EQ (document.getCurrentPattern(), document.getPatterns()[3]);
        EXPECT_EQ (strip.getTiles().size(), 4u);
    });

    // Dragged, or with the right button: nothing.
    expectNoUndoStep (document, [&]
    {
        // A press that drags away before release, and a right click, must not add a pattern.
        window->press (plus);
        window->drag (plus + juce::Point<float> (20, 0));
        window->release (plus + juce::Point<float> (20, 0));
        rightClick (*window, plus);
    });
}

TEST_F (PatternStrip, MenuRemovesDuplicatesAndRenames)
{
    auto menu = tile (1).createContextMenu();
    juce::StringArray texts;
    // Walks the built menu's items in order without showing it.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().text);
    EXPECT_EQ (texts, juce::StringArray ({ "Remove", "Duplicate", "Rename" }));

    expectOneUndoStep (document, [&]
    {
        tile (1).duplicatePattern();
        // The copy is inserted directly after its source.
        EXPECT_EQ (patternNames (document), juce::StringArray ({ "A", "B", "Copy of B", "C" }));
    });

    // Removing the current pattern with instances in the song: its neighbour becomes current;
    // one undo brings it back in place with its instances.
    auto b = document.getPatterns()[1];
    // By here the duplicate is gone again: the names checked after removal are A and C, and the
    // three instances found after it show that expectOneUndoStep undoes its step. The song now
    // plays B, A, B.
    document.getSong().insertInstance (-1, b);
    document.getSong().insertInstance (-1, document.getPatterns()[0]);
    document.getSong().insertInstance (-1, b);
    document.setCurrentPattern (b);
    document.getActionManager().clear();

    expectOneUndoStep (document, [&]
    {
        // Removing B takes both of its instances with it, leaving A's one, and makes C, the
        // pattern after it, current.
        tile (1).removePattern();
        EXPECT_EQ (patternNames (document), juce::StringArray ({ "A", "C" }));
        EXPECT_EQ (document.getCurrentPattern()->getName(), "C");
        EXPECT_EQ (document.getSong().getNumInstances(), 1);
        pump();
        EXPECT_EQ (strip.getTiles().size(), 2u);
    });
    EXPECT_EQ (document.getSong().getNumInstances(), 3);
}

TEST_F (PatternStrip, AModifierGestureStillOpenOnItsTracksIsRecordedBeforeThePatternGoes)
{
    const auto before = SongBuilder::textOf (document);
    // Holds an open gesture on the first track of B while B is removed.
    OpenKnobTurn turn (*document.getPatterns()[1]->getTracks()[0]);

    tile (1).removePattern();
    pump();
    EXPECT_FALSE (turn.gesture.isOpen());
    EXPECT_EQ (patternNames (document), juce::StringArray ({ "A", "C" }));

    auto& actions = document.getActionManager();
    // Two steps: the knob gesture, closed by the removal, and then the removal. Undoing them in
    // reverse first brings B back with the turned value, then the text of the document before the
    // turn.
    ASSERT_EQ (actions.getNumActions(), 2);
    actions.undo();
    pump (10);
    ASSERT_EQ (patternNames (document), juce::StringArray ({ "A", "B", "C" }));
    EXPECT_EQ (OpenKnobTurn::intensityOf (*document.getPatterns()[1]->getTracks()[0]), turn.turned);
    actions.undo();
    pump (10);
    EXPECT_EQ (SongBuilder::textOf (document), before);
}

TEST_F (PatternStrip, TheOnlyPatternIsNotRemoved)
{
    // A new song has a single pattern; removing it is refused and records nothing.
    document.resetToNewSong();
    ASSERT_EQ (strip.getTiles().size(), 1u);
    expectNoUndoStep (document, [&] { tile (0).removePattern(); });
    EXPECT_EQ (document.getPatterns().size(), 1u);
}

TEST_F (PatternStrip, DoubleClickOpensTheNameForEditing)
{
    window->doubleClick (centreOf (1));
    EXPECT_TRUE (tile (1).getNameLabel().isBeingEdited());
    // Passing true discards the edit, so the test leaves no editor open.
    tile (1).getNameLabel().hideEditor (true);
}

TEST_F (PatternStrip, RenameRefusesAnEmptyNameAndRecordsNothing)
{
    expectNoUndoStep (document, [&]
    {
        tile (1).renamePattern();
        ASSERT_TRUE (tile (1).getNameLabel().isBeingEdited());
        tile (1).getNameLabel().getCurrentTextEditor()->setText ("", false);
        // Passing false commits the empty text; the rename is refused and the label goes back to
        // B.
        tile (1).getNameLabel().hideEditor (false);
        EXPECT_EQ (document.getPatterns()[1]->getName(), "B");
        EXPECT_EQ (tile (1).getNameLabel().getText(), "B");
    });

    tile (1).renamePattern();
    tile (1).getNameLabel().getCurrentTextEditor()->setText ("C", false);
    tile (1).getNameLabel().hideEditor (false);
    // A name already in use is accepted; the rename marks the document modified but records no
    // undo action.
    EXPECT_EQ (patternNames (document), juce::StringArray ({ "A", "C", "C" }));
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

// Worked numbers: from tile 0's centre, 90 px crosses one 80-px slot and moves A one place; 170 px
// crosses two and puts A last. Every move of one gesture forms a single undo step, while 70 px
// stays below a slot and moves nothing.
TEST_F (PatternStrip, CtrlDragMovesOnePlacePer80PxAsOneStep)
{
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto start = centreOf (0);

    expectOneUndoStep (document, [&]
    {
        HeldKeys held (ctrl);
        window->press (start, ctrl);
        window->drag (start + juce::Point<float> (90, 0), ctrl);
        EXPECT_EQ (patternNames (document), juce::StringArray ({ "B", "A", "C" }));
        window->drag (start + juce::Point<float> (170, 0), ctrl);
        window->release (start + juce::Point<float> (170, 0), ctrl);
        EXPECT_EQ (patternNames (document), juce::StringArray ({ "B", "C", "A" }));
    });

    expectNoUndoStep (document, [&]
    {
        HeldKeys held (ctrl);
        window->press (start, ctrl);
        window->drag (start + juce::Point<float> (70, 0), ctrl);
        window->release (start + juce::Point<float> (70, 0), ctrl);
    });

    // Without Ctrl, or beyond the end, nothing moves.
    expectNoUndoStep (document, [&]
    {
        // Without Ctrl the same drag reorders nothing; with Ctrl, 400 px would be five places,
        // past the end of three patterns, and nothing is recorded either.
        window->press (start);
        window->drag (start + juce::Point<float> (170, 0));
        window->release (start + juce::Point<float> (170, 0));
        HeldKeys held (ctrl);
        window->press (start, ctrl);
        window->drag (start + juce::Point<float> (400, 0), ctrl);
        window->release (start + juce::Point<float> (400, 0), ctrl);
    });
    EXPECT_EQ (patternNames (document), juce::StringArray ({ "A", "B", "C" }));
}

TEST_F (PatternStrip, PaintsTheCurrentTileAndThePlus)
{
    auto image = TestWindow::snapshot (strip);

    // A, the current tile, spans x 0 to 80; its accent takes rows 0 and 1, and the strip's own
    // line takes rows 48 and 49, below the 48-px tiles.
    EXPECT_EQ (argbAt (image, 3, 40), 0xff454545u);    // current tile
    EXPECT_EQ (argbAt (image, 40, 0), 0xff6556d0u);    // its accent line
    EXPECT_EQ (argbAt (image, 40, 1), 0xff6556d0u);
    EXPECT_EQ (argbAt (image, 83, 40), 0xff333333u);   // another tile
    EXPECT_EQ (argbAt (image, 120, 0), 0xff1f1f1fu);
    EXPECT_EQ (argbAt (image, 500, 48), 0xff6556d0u);  // the strip's line
    EXPECT_EQ (argbAt (image, 500, 49), 0xff6556d0u);
    EXPECT_EQ (argbAt (image, 500, 47), 0xff1f1f1fu);

    // "+" (inner 78 x 46: s 23, a 11, b 1): bars (29, 23, 22, 2) and (39, 13, 2, 22) in the tile.
    EXPECT_EQ (argbAt (image, 240 + 30, 23), 0xff3d3d3du);
    EXPECT_EQ (argbAt (image, 240 + 40, 14), 0xff3d3d3du);
    EXPECT_EQ (argbAt (image, 240 + 30, 30), 0xff1f1f1fu);

    // Moving the mouse over the plus makes it hovered and paints its bar and fill lighter.
    window->move (strip.getAdditionTile().getBounds().getCentre().toFloat());
    image = TestWindow::snapshot (strip);
    EXPECT_TRUE (strip.getAdditionTile().isHovered());
    EXPECT_EQ (argbAt (image, 240 + 30, 23), 0xff4e4e4eu);
    EXPECT_EQ (argbAt (image, 240 + 30, 30), 0xff333333u);
}

TEST (PatternTileDrop, ATileDraggedOntoTheSongStripInsertsWhereItIsDropped)
{
    // Each case pairs a drop x in the song strip with the index where the new instance is expected
    // among the song's three; 300 lands after the last.
    const struct { int x; int index; } cases[] = { { 25, 0 }, { 60, 1 }, { 125, 2 }, { 300, 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        TrevantDocument document;
        auto patterns = makeSong (document, { 8, 4, 8 });
        document.patternMode.store (false);

        TrevantMainComponent main (&document);
        main.setSize (880, 600);
        TestWindow window (main);

        ASSERT_TRUE (waitForTiles (main, 3));
        auto& tiles = main.getPatternSelector().getTiles();
        auto& strip = main.getSongView().getStructureView();
        // Both points are taken in the main component's coordinates, which the window's events
        // use.
        const auto from = tiles[1]->getScreenBounds().getCentre() - main.getScreenPosition();
        const auto to = strip.getScreenPosition() - main.getScreenPosition() + juce::Point<int> (c.x, 30);

        expectOneUndoStep (document, [&]
        {
            window.press (from.toFloat());
            // A first move straight down starts the drag from the tile before the mouse heads to
            // the strip.
            window.drag (from.toFloat() + juce::Point<float> (0, 50));
            window.drag (to.toFloat());
            EXPECT_TRUE (strip.getInsertIndicator().isVisible());
            window.drag (to.toFloat());
            window.release (to.toFloat());
            pump (50);

            ASSERT_EQ (document.getSong().getNumInstances(), 4);
            // The new instance at the expected index plays the dragged pattern, tile 1's.
            EXPECT_EQ (std::next (document.getSong().getInstances().begin(), c.index)->pattern, patterns[1]);
        });
        // Once the drop ends, the insert indicator is hidden again.
        EXPECT_FALSE (strip.getInsertIndicator().isVisible());
    }
}

// A hand that wobbles a pixel or two during a click starts no drag to the song, and the click
// selects; the drag starts once the mouse has moved as far as the framework counts as a move.
TEST (PatternTileDrop, AClickThatWobblesStartsNoDrag)
{
    TrevantDocument document;
    makeSong (document, { 8, 4 });
    document.setCurrentPattern (document.getPatterns()[0]);

    TrevantMainComponent main (&document);
    main.setSize (880, 600);
    TestWindow window (main);

    ASSERT_TRUE (waitForTiles (main, 2));
    auto& tiles = main.getPatternSelector().getTiles();
    ASSERT_NE (document.getCurrentPattern(), document.getPatterns()[1]);
    const auto at = (tiles[1]->getScreenBounds().getCentre() - main.getScreenPosition()).toFloat();
    const auto wobbled = at + juce::Point<float> (2.0f, 1.0f);

    window.press (at);
    // A move of (2, 1) px stays under the framework's move threshold: no drag starts and the
    // release selects tile 1 with no undo action.
    window.drag (wobbled);
    EXPECT_FALSE (main.isDragAndDropActive()) << "a wobble started the drag";
    window.release (wobbled);
    pump (50);
    EXPECT_EQ (document.getCurrentPattern(), document.getPatterns()[1]);
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);

    window.press (at);
    window.drag (wobbled);
    // A move of 12 px starts the drag; pump lets it finish after the release.
    window.drag (at + juce::Point<float> (0.0f, 12.0f));
    EXPECT_TRUE (main.isDragAndDropActive());
    window.release (at + juce::Point<float> (0.0f, 12.0f));
    pump (50);
}
}

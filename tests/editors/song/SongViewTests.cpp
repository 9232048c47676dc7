#include "core/model/Pattern.h"
#include "editors/SongView.h"
#include "editors/song/SongStructureView.h"
#include "editors/song/SongUpperBar.h"
#include "editors/EditorTestSupport.h"
#include "support/FirstRefresh.h"
#include "ui/ShortcueKeyManager.h"
#include "ui/TrevantMainComponent.h"
#include "ui/widgets/MenuItems.h"

using namespace EditorTest;

namespace
{
std::vector<int> lengthsInSong (TrevantDocument& document)
{
    std::vector<int> lengths;
    for (const auto& instance : document.getSong().getInstances())
        lengths.push_back (instance.pattern->getNumBeats());
    return lengths;
}

std::vector<bool> selectionInSong (TrevantDocument& document)
{
    std::vector<bool> selected;
    for (const auto& instance : document.getSong().getInstances())
        selected.push_back (instance.selected);
    return selected;
}

// A song page of 880 x 100 in a window, in song mode, on a song of instances of 8, 4 and 8 beats.
class SongPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        patterns = makeSong (document, { 8, 4, 8 });
        document.patternMode.store (false);
        view.setSize (880, 100);
        window = std::make_unique<TestWindow> (view);
        pump();
    }

    SongStructureView& strip() { return view.getStructureView(); }

    // A point of the strip in the window.
    juce::Point<float> inStrip (float x, float y) { return { x, y + (float) strip().getY() }; }

    TrevantDocument document;
    std::vector<std::shared_ptr<Pattern>> patterns;
    SongView view { document };
    std::unique_ptr<TestWindow> window;
};

TEST_F (SongPage, LaysOutStripAndScrollBar)
{
    EXPECT_EQ (view.getUpperBar().getBounds(), juce::Rectangle<int> (0, 0, 880, 30));
    EXPECT_EQ (view.getUpperBar().getLoopToggle().getBounds(), juce::Rectangle<int> (52, 2, 26, 26));
    EXPECT_EQ (strip().getBounds(), juce::Rectangle<int> (0, 32, 870, 58));
    EXPECT_EQ (view.getScrollBar().getBounds(), juce::Rectangle<int> (10, 90, 860, 10));

    // Content: 20 beats at 10 px plus 200; visible: the strip less 10.
    EXPECT_EQ (view.getScrollBar().getMaximumRangeLimit(), 400.0);
    EXPECT_EQ (view.getScrollBar().getCurrentRangeSize(), 400.0);
    EXPECT_EQ (strip().getInsertIndicator().getHeight(), 58);
    EXPECT_EQ (strip().getSongCursor().getBounds().withX (0), juce::Rectangle<int> (0, 0, 1, 58));
}

TEST_F (SongPage, LoopToggleSetsTheSongsFlagWithoutAnUndoStep)
{
    auto& toggle = view.getUpperBar().getLoopToggle();
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (toggle.getTooltip(), "Loop playback");
    document.markChanged();
    pump();
    ASSERT_TRUE (document.saveToFile (scratchFile ("loop.sng"), false));
    ASSERT_FALSE (document.isModified());

    window->click (toggle.getBounds().getCentre().toFloat());
    EXPECT_FALSE (document.getSong().loop);
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);

    // The toggle follows the song after any notification.
    document.getSong().loop = true;
    document.notifyListeners (DocInfoFlag::refresh, false);
    EXPECT_TRUE (toggle.getToggleState());
}

TEST_F (SongPage, DropsInsertWhereTheMouseIsAmongTheInstances)
{
    const struct { int x; int index; } cases[] = { { 25, 0 }, { 60, 1 }, { 125, 2 }, { 300, 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        juce::DragAndDropTarget::SourceDetails drop (patterns[1]->getUuid(), nullptr, { c.x, 40 });

        expectOneUndoStep (document, [&]
        {
            strip().itemDragEnter (drop);
            strip().itemDragMove (drop);
            EXPECT_EQ (strip().getInsertIndex(), c.index);
            EXPECT_TRUE (strip().getInsertIndicator().isVisible());
            strip().itemDropped (drop);

            auto lengths = lengthsInSong (document);
            ASSERT_EQ (lengths.size(), 4u);
            EXPECT_EQ (lengths[(size_t) c.index], 4);
            EXPECT_EQ (std::next (document.getSong().getInstances().begin(), c.index)->pattern, patterns[1]);
        });

        EXPECT_FALSE (strip().getInsertIndicator().isVisible());
        EXPECT_EQ (strip().getInsertIndex(), -1);
    }
}

TEST_F (SongPage, ADropNamingNoPatternRecordsNothing)
{
    juce::DragAndDropTarget::SourceDetails drop (juce::String ("not a pattern"), nullptr, { 60, 40 });

    expectNoUndoStep (document, [&]
    {
        strip().itemDragEnter (drop);
        strip().itemDragMove (drop);
        strip().itemDropped (drop);
    });

    EXPECT_FALSE (strip().getInsertIndicator().isVisible());
}

TEST_F (SongPage, DraggingAnInstanceMovesItAsOneStep)
{
    // The 4-beat instance (x 90..130) dragged to the end. Selected first: a press selects, which
    // is no undo step of its own.
    document.getSong().selectInstance (std::next (document.getSong().getInstances().begin())->instanceUuid);
    expectOneUndoStep (document, [&]
    {
        window->press (inStrip (100, 40));
        window->drag (inStrip (200, 40));
        EXPECT_TRUE (strip().getInsertIndicator().isVisible());
        window->drag (inStrip (300, 40));
        window->release (inStrip (300, 40));
        EXPECT_EQ (lengthsInSong (document), (std::vector<int> { 8, 8, 4 }));
    });

    EXPECT_FALSE (strip().getInsertIndicator().isVisible());
}

TEST_F (SongPage, DraggingOntoItsOwnBoundaryOrFromNoInstanceMovesNothing)
{
    // Onto its own left boundary (x 90) and right boundary (x 130).
    document.getSong().selectInstance (std::next (document.getSong().getInstances().begin())->instanceUuid);
    for (float x : { 92.0f, 128.0f })
    {
        expectNoUndoStep (document, [&]
        {
            window->press (inStrip (110, 40));
            window->drag (inStrip (x, 40));
            window->release (inStrip (x, 40));
        });
    }

    // A press beyond the last instance selects nothing; the earlier selection does not move.
    document.getSong().selectInstance (document.getSong().getInstances().front().instanceUuid);
    expectNoUndoStep (document, [&]
    {
        window->press (inStrip (500, 40));
        window->drag (inStrip (95, 40));
        window->release (inStrip (95, 40));
    });
    EXPECT_EQ (lengthsInSong (document), (std::vector<int> { 8, 4, 8 }));
}

TEST_F (SongPage, WithSeveralSelectedOnlyTheFirstSelectedMoves)
{
    // Select the first, duplicate it (the copy is selected), then select both copies by hand.
    auto& song = document.getSong();
    song.selectInstance (song.getInstances().front().instanceUuid);
    strip().duplicateSelectedInstances();   // 8 8' 4 8
    ASSERT_EQ (lengthsInSong (document), (std::vector<int> { 8, 8, 4, 8 }));

    strip().updateInsertPosition (400);
    ASSERT_EQ (strip().getInsertIndex(), 4);
    const_cast<PatternInstance&> (song.getInstances().back()).selected = true;   // 8 [8'] 4 [8]
    strip().moveSelectedInstances();

    EXPECT_EQ (lengthsInSong (document), (std::vector<int> { 8, 4, 8, 8 }));
    EXPECT_EQ (selectionInSong (document), (std::vector<bool> { false, false, true, true }));
}

TEST_F (SongPage, ClickingTheRulerSeeksAndABlockSelectsItsPattern)
{
    document.resetRequested.store (false);
    window->click (inStrip (45, 10));
    EXPECT_TRUE (document.resetRequested.load());
    EXPECT_DOUBLE_EQ (document.startBeat.load(), 3.5);

    document.resetRequested.store (false);
    window->click (inStrip (100, 30));
    EXPECT_FALSE (document.resetRequested.load());
    EXPECT_EQ (document.getCurrentPattern(), patterns[1]);
    EXPECT_EQ (selectionInSong (document), (std::vector<bool> { false, true, false }));

    // Beyond the last instance: nothing.
    window->click (inStrip (400, 30));
    EXPECT_EQ (selectionInSong (document), (std::vector<bool> { false, true, false }));
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

TEST_F (SongPage, KeysDuplicateAndDeleteTheSelection)
{
    ASSERT_TRUE (window->focus (view));

    expectOneUndoStep (document, [&]
    {
        EXPECT_TRUE (window->key (juce::KeyPress ('d', juce::ModifierKeys::ctrlModifier, 0)));
        EXPECT_EQ (lengthsInSong (document), (std::vector<int> { 8, 4, 8, 8 }));
        EXPECT_EQ (selectionInSong (document), (std::vector<bool> { false, false, false, true }));
    });

    for (auto key : { juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey })
    {
        expectOneUndoStep (document, [&]
        {
            EXPECT_TRUE (window->key (juce::KeyPress (key)));
            EXPECT_EQ (lengthsInSong (document), (std::vector<int> { 8, 4 }));
        });
    }

    // Nothing selected: nothing to record.
    for (auto& instance : document.getSong().getInstances())
        const_cast<PatternInstance&> (instance).selected = false;

    expectNoUndoStep (document, [&] { EXPECT_TRUE (window->key (juce::KeyPress (juce::KeyPress::deleteKey))); });
    expectNoUndoStep (document, [&] { window->key (juce::KeyPress ('d', juce::ModifierKeys::ctrlModifier, 0)); });
    EXPECT_FALSE (window->key (juce::KeyPress ('x')));
}

// Which instances are selected and the loop flag are no undo steps: after an edit of the song the
// person selects the first instance and turns the loop off; the undo and redo of the edit (Ctrl+Z
// and Ctrl+Y in the main window, as the tool bar's buttons) leave both as they are. An instance the
// step removes comes back as it was then, one an undo takes away as it was then; a selection the
// step itself changed (the duplicate's original lets go of it) comes back with it.
TEST_F (SongPage, UndoAndRedoLeaveTheSelectionAndTheLoopAsTheyAre)
{
    using Selection = std::vector<bool>;
    const struct
    {
        const char* name;
        float selectFirst;   // x of the instance selected before the edit, 0 for none
        juce::KeyPress key;
        std::vector<int> lengthsAfterEdit;
        Selection afterUndo, afterRedo;
    } cases[] = {
        { "the selected instance deleted", 100.0f, juce::KeyPress (juce::KeyPress::deleteKey),
          { 8, 8 }, { true, true, false }, { true, false } },
        { "the selected instance duplicated", 0.0f, juce::KeyPress ('d', juce::ModifierKeys::ctrlModifier, 0),
          { 8, 4, 8, 8 }, { true, false, true }, { true, false, false, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        document.getSong().setLoop (true);
        document.getActionManager().clear();
        ASSERT_EQ (lengthsInSong (document), (std::vector<int> { 8, 4, 8 }));
        ASSERT_EQ (selectionInSong (document), (Selection { false, false, true }));

        if (c.selectFirst > 0.0f)
            window->click (inStrip (c.selectFirst, 30));

        ASSERT_TRUE (window->focus (view));
        EXPECT_TRUE (window->key (c.key));
        ASSERT_EQ (lengthsInSong (document), c.lengthsAfterEdit);

        window->click (inStrip (50, 30));
        window->click (view.getUpperBar().getLoopToggle().getBounds().getCentre().toFloat());
        ASSERT_FALSE (document.getSong().loop);
        ASSERT_EQ (document.getActionManager().getNumActions(), 1);

        document.undoClicked (nullptr);
        EXPECT_EQ (lengthsInSong (document), (std::vector<int> { 8, 4, 8 }));
        EXPECT_EQ (selectionInSong (document), c.afterUndo);
        EXPECT_FALSE (document.getSong().loop);

        document.redoClicked (nullptr);
        EXPECT_EQ (lengthsInSong (document), c.lengthsAfterEdit);
        EXPECT_EQ (selectionInSong (document), c.afterRedo);
        EXPECT_FALSE (document.getSong().loop);

        // Back to the song of three instances, the last one selected.
        document.undoClicked (nullptr);
        window->click (inStrip (205, 30));
    }
}

// The same in the whole main window as a person goes about it, the keys included: a new song's
// pattern dragged into the song twice (each drop selects the instance it makes), the first
// instance clicked, then Ctrl+Z, Ctrl+Y and more clicks. An instance the person selected or
// left since a step keeps that through the step's undo and redo, even where the step itself
// moved the selection; an instance the step brings back comes back as it was when it went.
TEST (SongInMainWindow, UndoAndRedoLeaveTheInstancesThePersonSelectedAsTheyAre)
{
    using Selection = std::vector<bool>;
    TrevantDocument document;
    document.patternMode.store (false);
    TrevantMainComponent main (&document);
    main.setSize (880, 600);
    TestWindow window (main);
    ASSERT_TRUE (waitForTiles (main, 1));

    auto& strip = main.getSongView().getStructureView();
    auto& loopToggle = main.getSongView().getUpperBar().getLoopToggle();
    const auto inMain = [&] (juce::Component& c, juce::Point<int> p) { return (c.getScreenPosition() - main.getScreenPosition() + p).toFloat(); };
    const auto tile = [&] { return inMain (*main.getPatternSelector().getTiles()[0], main.getPatternSelector().getTiles()[0]->getLocalBounds().getCentre()); };

    // Pattern1 (8 beats) is 80 pixels wide in the strip, from x 10.
    const auto dropAtTheEnd = [&]
    {
        const auto to = inMain (strip, { 400, 30 });
        window.press (tile());
        window.drag (tile() + juce::Point<float> (0, 50));
        window.drag (to);
        window.drag (to);
        window.release (to);
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return ! main.isDragAndDropActive(); }));
    };
    const auto clickInstance = [&] (int index) { window.click (inMain (strip, { 50 + 80 * index, 30 })); };
    const auto ctrlKey = [&] (char key) { ASSERT_TRUE (window.key (juce::KeyPress (key, juce::ModifierKeys::ctrlModifier, 0))); pump (10); };

    const struct
    {
        const char* what;
        std::function<void()> step;
        Selection selected;
    } steps[] = {
        { "first drop", dropAtTheEnd, { true } },
        { "second drop", dropAtTheEnd, { false, true } },
        { "the first clicked", [&] { clickInstance (0); }, { true, false } },
        { "Ctrl+Z", [&] { ctrlKey ('z'); }, { true } },
        { "Ctrl+Y", [&] { ctrlKey ('y'); }, { true, false } },
        { "loop toggled, Ctrl+Z", [&] { window.click (inMain (loopToggle, loopToggle.getLocalBounds().getCentre())); ctrlKey ('z'); }, { true } },
        { "Ctrl+Y again", [&] { ctrlKey ('y'); }, { true, false } },
        { "the second clicked", [&] { clickInstance (1); }, { false, true } },
        { "Ctrl+Z again", [&] { ctrlKey ('z'); }, { false } },
        { "Ctrl+Y once more", [&] { ctrlKey ('y'); }, { false, true } },
    };

    for (const auto& s : steps)
    {
        s.step();
        EXPECT_EQ (selectionInSong (document), s.selected) << "after " << s.what;
        ASSERT_EQ (lengthsInSong (document), std::vector<int> (s.selected.size(), 8)) << "after " << s.what;
        ASSERT_EQ (document.getActionManager().getNumActions(), juce::jmin (2, (int) (&s - steps) + 1)) << "after " << s.what;
    }

    EXPECT_FALSE (document.getSong().loop);
}

TEST_F (SongPage, MenuOffersDeleteAndDuplicateWithTheirKeys)
{
    auto menu = strip().createContextMenu();
    juce::StringArray texts, keys;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        texts.add (it.getItem().text);
        auto* drawn = dynamic_cast<MenuItemWithShortCutKey*> (it.getItem().customComponent.get());
        ASSERT_NE (drawn, nullptr);
        keys.add (drawn->shortcutText);
    }

    EXPECT_EQ (texts, juce::StringArray ({ "Delete", "Duplicate" }));
    EXPECT_EQ (keys[0], ShortcueKeyManager::getInstance().getShortcutText (ShortcutContext::songView, ShortcutCommand::deleteSelection));
    EXPECT_EQ (keys[1], ShortcueKeyManager::getInstance().getShortcutText (ShortcutContext::songView, ShortcutCommand::repeat));
    EXPECT_TRUE (keys[0].isNotEmpty());

    expectOneUndoStep (document, [&]
    {
        juce::PopupMenu::MenuItemIterator it (menu);
        it.next();
        it.getItem().action();
        EXPECT_EQ (lengthsInSong (document), (std::vector<int> { 8, 4 }));
    });
}

TEST_F (SongPage, WheelScrollsAndCtrlShiftZoomsAroundTheMouse)
{
    // Longer song, so there is room to scroll.
    for (int i = 0; i < 10; ++i)
        document.getSong().insertInstance (-1, patterns[0]);
    pump();

    auto& bar = view.getScrollBar();
    auto wheel = [&] (juce::ModifierKeys mods, float dy, juce::Point<float> at)
    {
        juce::ModifierKeys::currentModifiers = mods;
        window->peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inStrip (at.x, at.y),
                                         juce::Time::currentTimeMillis(), { 0.0f, dy, false, false, false });
        juce::ModifierKeys::currentModifiers = {};
        pump (1);
    };

    // A plain vertical wheel does not scroll; with Shift it does.
    wheel ({}, -0.2f, { 300, 40 });
    EXPECT_EQ (bar.getCurrentRangeStart(), 0.0);
    wheel (juce::ModifierKeys::shiftModifier, -0.2f, { 300, 40 });
    EXPECT_NEAR (bar.getCurrentRangeStart(), 20.0, 1e-4);

    // Ctrl alone with the vertical wheel: no zoom.
    wheel (juce::ModifierKeys::ctrlModifier, 0.2f, { 300, 40 });
    EXPECT_EQ (document.songZoom, 10.0);

    // Ctrl and Shift: at most a factor 1.2 per event, the beat under the mouse stays.
    const double beatUnderMouse = strip().xToBeat (300);
    wheel (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier), 0.2f, { 300, 40 });
    EXPECT_NEAR (document.songZoom, 12.0, 1e-4);
    EXPECT_NEAR (strip().xToBeat (300), beatUnderMouse, 1.0 / document.songZoom);

    for (int i = 0; i < 40; ++i)
        wheel (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier), 0.2f, { 300, 40 });
    EXPECT_EQ (document.songZoom, SongStructureView::maxZoom);

    for (int i = 0; i < 60; ++i)
        wheel (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier), -0.2f, { 300, 40 });
    EXPECT_EQ (document.songZoom, SongStructureView::minZoom);
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

TEST_F (SongPage, PaintsRulerBlocksAndSelection)
{
    auto image = TestWindow::snapshot (strip());

    EXPECT_EQ (argbAt (image, 5, 5), 0xff1f1f1fu);           // ruler
    EXPECT_EQ (argbAt (image, 10, 17), 0xffffffffu);         // tick at beat 0, long (multiple of 8)
    EXPECT_EQ (argbAt (image, 10, 12), 0xffffffffu);
    EXPECT_EQ (argbAt (image, 20, 17), 0xffffffffu);         // tick at beat 1, short
    EXPECT_EQ (argbAt (image, 20, 12), 0xff1f1f1fu);
    EXPECT_EQ (argbAt (image, 50, 25), 0xff525252u);         // first block
    EXPECT_EQ (argbAt (image, 50, 20), 0xff3a3a3au);         // its outline: not selected
    EXPECT_EQ (argbAt (image, 129, 40), 0xff3a3a3au);        // the second block's right edge
    EXPECT_EQ (argbAt (image, 130, 40), 0xffffffffu);        // the third block, selected
    EXPECT_EQ (argbAt (image, 209, 40), 0xffffffffu);
    EXPECT_EQ (argbAt (image, 10, 40), 0xffffffffu);         // the song cursor at beat 0
    EXPECT_EQ (argbAt (image, 400, 40), 0xff292929u);        // song area after the last block
}

TEST (SongPageEmpty, ShowsTheHintAndIgnoresClicks)
{
    TrevantDocument document;
    document.patternMode.store (false);
    SongView view (document);
    view.setSize (880, 100);
    TestWindow window (view);

    auto image = TestWindow::snapshot (view.getStructureView());
    EXPECT_EQ (argbAt (image, 5, 30), 0xff1f1f1fu);   // left of x0 = 10
    EXPECT_EQ (argbAt (image, 15, 25), 0xff292929u);

    bool sawText = false;
    for (int x = 200; x < 700 && ! sawText; ++x)
        sawText = argbAt (image, x, 39) != 0xff292929u;
    EXPECT_TRUE (sawText);

    document.resetRequested.store (false);
    window.click (45, 42);
    window.click (45, 70);
    EXPECT_FALSE (document.resetRequested.load());
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}
}

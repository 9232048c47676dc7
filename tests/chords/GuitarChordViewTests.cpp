/*
 * Drives GuitarChordView through a TestWindow with real mouse clicks and checks what it selects,
 * lays out and sounds. The GuitarView fixture takes the document, the recorded output and heard()
 * from its SelectedTrack base, and counts onChordChanged calls. The root, suffix and position
 * helpers fail when their target is hidden. Results are compared against the shared
 * GuitarChordDatabase, so the view's chord is checked against stored fingerings.
 */
#include "chords/GuitarChordDatabase.h"
#include "chords/input/GuitarChordView.h"
#include "ChordTestSupport.h"
#include "core/Globals.h"
#include "support/TestWindow.h"
#include "ui/widgets/ContiguousButtons.h"
#include "ui/widgets/TextButtons.h"

#include <gtest/gtest.h>

namespace
{
struct GuitarView : ::testing::Test, SelectedTrack
{
    GuitarView()
    {
        // This is set in the constructor, before any test clicks, so every change the view reports
        // is counted.
        view.onChordChanged = [this] { ++chordChanges; };
    }

    // Clicks the child at a point that pointIn maps into the view's coordinates. ASSERT_TRUE
    // returns only from this void helper, so a hidden child fails the test but the caller's later
    // steps still run.
    void click (TestWindow& window, juce::Component& child, juce::Point<int> at = { -1, -1 })
    {
        ASSERT_TRUE (child.isVisible()) << child.getName();
        window.click (pointIn (view, child, at));
    }

    void clickRoot (TestWindow& window, const juce::String& root)
    {
        // Root buttons are indexed in chordRootNames order.
        click (window, view.getRootButton (chordRootNames.indexOf (root)));
    }

    void clickSuffix (TestWindow& window, const juce::String& suffix)
    {
        auto* button = view.findSuffixButton (suffix);
        ASSERT_NE (button, nullptr) << suffix;
        click (window, *button);
    }

    // A click on a cell of the position selector (0..4).
    void clickPosition (TestWindow& window, int cell)
    {
        auto& cells = view.getPositionButtons();
        // The strip is split into five equal cells, and (2 * cell + 1) / 10 of its width is the
        // centre of one. For example, cell 2 on the 296-pixel strip is clicked at x = 296 * 5 / 10
        // = 148.
        click (window, cells, { cells.getWidth() * (2 * cell + 1) / 10, cells.getHeight() / 2 });
    }

    std::vector<bool> enabledCells()
    {
        std::vector<bool> cells;
        for (int i = 0; i < GuitarChordView::maxPositions; ++i)
            cells.push_back (view.getPositionButtons().isCellEnabled (i));
        return cells;
    }

    NoteBalance balance() { return heard(); }

    // Built from the fixture's document before the test body runs, so its initial size and
    // selection can be checked without a window.
    GuitarChordView view { document };
    int chordChanges = 0;
    // The shared database, used to work out the expected notes independently of the view.
    const GuitarChordDatabase& db = GuitarChordDatabase::getInstance();
};

TEST_F (GuitarView, StartsAtCMajorPositionOne)
{
    // The view sizes itself at construction, with the height equal to getPreferredHeight.
    EXPECT_EQ (view.getWidth(), 300);
    EXPECT_EQ (view.getHeight(), 380);
    EXPECT_EQ (view.getPreferredHeight(), 380);
    EXPECT_EQ (view.getChord().getNotes(), (std::vector<int> { 48, 52, 55, 60, 64 }));
    // Index 2 of the root row is C.
    EXPECT_TRUE (view.getRootButton (2).getToggleState());
    EXPECT_EQ (view.getRootButton (2).getButtonText(), "C");
    EXPECT_TRUE (view.findSuffixButton ("M")->getToggleState());
    EXPECT_EQ (view.getPositionButtons().getSelectedIndex(), 0);
    // C major has four fingerings, so only the fifth position cell is off.
    EXPECT_EQ (enabledCells(), (std::vector<bool> { true, true, true, true, false }));
}

TEST_F (GuitarView, PressSoundsReleaseStopsAndTheChordFollows)
{
    TestWindow window (view);

    clickSuffix (window, "m");
    EXPECT_EQ (view.getChord().getNotes(), db.getChord ("C", "m", 0).notes);
    EXPECT_EQ (chordChanges, 1);
    // noteOns counts what the press sounded, and isSilent checks that the release left no note
    // hanging.
    EXPECT_GT (balance().noteOns, 0);
    EXPECT_TRUE (balance().isSilent()) << balance().describe();

    // Choosing a position keeps the root and suffix and moves to another stored fingering of the
    // same chord.
    clickPosition (window, 2);
    EXPECT_EQ (view.getSelectedPosition(), 2);
    EXPECT_EQ (view.getChord().getNotes(), db.getChord ("C", "m", 2).notes);
    EXPECT_TRUE (balance().isSilent()) << balance().describe();

    // The audition keeps the database's order.
    clickRoot (window, "A");
    clickSuffix (window, "sus2");
    clickPosition (window, 3);
    EXPECT_EQ (view.getChord().getNotes(), (std::vector<int> { 45, 59, 64, 59, 64 }));
    EXPECT_TRUE (balance().isSilent()) << balance().describe();
}

TEST_F (GuitarView, ARootWithoutTheSuffixFallsBackToMajorAndHidesWhatItLacks)
{
    TestWindow window (view);
    clickSuffix (window, "/E");
    EXPECT_EQ (view.getSelectedSuffix(), "/E");

    // B lacks "/E", so changing to B resets the suffix to "M" instead of leaving no chord
    // selected.
    clickRoot (window, "B");
    EXPECT_EQ (view.getSelectedSuffix(), "M");
    EXPECT_TRUE (view.findSuffixButton ("M")->getToggleState());
    EXPECT_FALSE (view.findSuffixButton ("/E")->getToggleState());
    EXPECT_FALSE (view.findSuffixButton ("/E")->isVisible());
    EXPECT_EQ (view.getChord().getNotes(), db.getChord ("B", "M", 0).notes);

    // Exactly the suffixes of "B" are shown, seven to a row.
    int shown = 0;
    // A button exists for every suffix in the database, and only its visibility follows the
    // current root.
    for (const auto& suffix : db.getSuffixes())
    {
        auto* button = view.findSuffixButton (suffix);
        EXPECT_EQ (button->isVisible(), db.hasSuffix ("B", suffix)) << suffix;
        shown += button->isVisible() ? 1 : 0;
    }
    EXPECT_EQ (shown, (int) db.findRoot ("B")->size());
}

TEST_F (GuitarView, PositionsPastTheFingeringCountAreOffAndCannotBePressed)
{
    TestWindow window (view);
    clickSuffix (window, "9");
    // C 9 has five fingerings, so every cell is enabled and the last one can be chosen.
    ASSERT_EQ (db.getNumFingerings ("C", "9"), 5);
    EXPECT_EQ (enabledCells(), (std::vector<bool> (5, true)));
    clickPosition (window, 4);
    EXPECT_EQ (view.getSelectedPosition(), 4);

    clickSuffix (window, "5");
    ASSERT_EQ (db.getNumFingerings ("C", "5"), 3);
    // Position 4 is past C 5's three fingerings, and the view falls back to position 0 in both its
    // selection and the strip.
    EXPECT_EQ (view.getSelectedPosition(), 0);
    EXPECT_EQ (view.getPositionButtons().getSelectedIndex(), 0);
    EXPECT_EQ (enabledCells(), (std::vector<bool> { true, true, true, false, false }));

    const auto before = view.getChord().getNotes();
    const int soundsBefore = balance().noteOns;
    // A click on a disabled cell changes neither the selection, the chord nor the sounds.
    clickPosition (window, 4);
    EXPECT_EQ (view.getSelectedPosition(), 0);
    EXPECT_EQ (view.getChord().getNotes(), before);
    EXPECT_EQ (balance().noteOns, soundsBefore);

    clickSuffix (window, "9");
    // Cells are enabled again from the new suffix's count, not left off.
    EXPECT_EQ (enabledCells(), (std::vector<bool> (5, true)));
}

TEST_F (GuitarView, EnharmonicRootsPlayTheSameFingerings)
{
    TestWindow window (view);
    clickRoot (window, "B");
    const auto b = view.getChord().getNotes();
    clickRoot (window, "Cb");
    EXPECT_EQ (view.getChord().getNotes(), b);

    clickRoot (window, "B#");
    // B# plays C major at the same pitches, starting at 48.
    EXPECT_EQ (view.getChord().getNotes(), (std::vector<int> { 48, 52, 55, 60, 64 }));
}

TEST_F (GuitarView, WithoutASelectedTrackTheChordStillChangesSilently)
{
    // Clearing lastSelectedTrack leaves nothing to send notes to. The selection and the
    // onChordChanged count still update, and no block reaches output.
    document.getCurrentPattern()->lastSelectedTrack = {};
    TestWindow window (view);
    clickSuffix (window, "m7");
    EXPECT_EQ (view.getSelectedSuffix(), "m7");
    EXPECT_EQ (view.getChord().getNotes(), db.getChord ("C", "m7", 0).notes);
    EXPECT_EQ (chordChanges, 1);
    EXPECT_TRUE (output.blocks.empty());
}

TEST_F (GuitarView, TheMouseAloneLightsButtons)
{
    // None of the three kinds of control wants keyboard focus, so only the mouse changes which one
    // is lit.
    EXPECT_FALSE (view.getRootButton (0).getWantsKeyboardFocus());
    EXPECT_FALSE (view.findSuffixButton ("m")->getWantsKeyboardFocus());
    EXPECT_FALSE (view.getPositionButtons().getWantsKeyboardFocus());
}

TEST_F (GuitarView, LayoutFitsTheRootWithTheMostSuffixes)
{
    TestWindow window (view);
    clickRoot (window, "E");
    ASSERT_EQ (db.findRoot ("E")->size(), 58u);

    // Rows are 22 pixels high with 2-pixel margins. E's 58 suffixes at seven to a row need nine
    // rows starting at y 128, and the position strip sits 30 pixels below them at y = 128 + 198 +
    // 30 = 356, ending at 378 inside the 380-pixel view.
    EXPECT_EQ (view.getRootButton (0).getBounds(), juce::Rectangle<int> (2, 32, 42, 22));
    EXPECT_EQ (view.findSuffixButton ("M")->getBounds(), juce::Rectangle<int> (2, 128, 42, 22));
    const auto positions = view.getPositionButtons().getBounds();
    EXPECT_EQ (positions, juce::Rectangle<int> (2, 128 + 9 * 22 + 30, 296, 22));
    EXPECT_LE (positions.getBottom(), 378);
}

TEST_F (GuitarView, SnapshotShowsTheLitButtons)
{
    TestWindow window (view);
    const auto image = TestWindow::snapshot (view);
    // A pixel 3 in from the corner of C (lit) must differ from the same pixel of root 0 (unlit),
    // and the margin at (1, 1) must show the default background.
    const auto lit = image.getPixelAt (view.getRootButton (2).getX() + 3, view.getRootButton (2).getY() + 3);
    const auto unlit = image.getPixelAt (view.getRootButton (0).getX() + 3, view.getRootButton (0).getY() + 3);
    EXPECT_NE (lit, unlit);
    EXPECT_EQ (image.getPixelAt (1, 1), defaultBackgroundColour);
}
}

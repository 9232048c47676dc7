/*
 * Tests of the view that shows one row per track of the current pattern. The fixture adds two
 * tracks to the current pattern before it builds the view, so the view starts with three rows.
 * appendQuietly adds a track the view is not told about, so whether a step rebuilt the rows shows
 * in whether the row count catches up. Other tests check that rows keep their objects across
 * reorders and undo, and stack from zero without gaps after heights change. Inside the main
 * component, rows should fill the viewport's visible width, and a pattern without tracks should
 * leave an empty scroll range.
 */
#include "core/model/Pattern.h"
#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"
#include "editors/PianoRoll.h"
#include "editors/TrackPanel.h"
#include "support/TestWindow.h"
#include "ui/InsertIndicator.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

namespace
{
// Row pointers in display order, compared by identity to tell whether a step kept a row object or
// made a new one.
std::vector<TrackPanel*> rowsOf (const PatternViewComponent& view)
{
    std::vector<TrackPanel*> rows;
    for (const auto& row : view.getTrackPanels())
        rows.push_back (row.get());
    return rows;
}

// The track each row shows, in row order; compared with tracksOf, this checks that the rows follow
// the pattern's order.
std::vector<Track*> tracksOfRows (const PatternViewComponent& view)
{
    std::vector<Track*> tracks;
    for (const auto& row : view.getTrackPanels())
        tracks.push_back (row->getTrack().get());
    return tracks;
}

std::vector<Track*> tracksOf (const Pattern& pattern)
{
    std::vector<Track*> tracks;
    for (const auto& track : pattern.getTracks())
        tracks.push_back (track.get());
    return tracks;
}

// The rows stacked from 0 without gaps, at the view's width; the view as high as all of them.
void expectStacked (const PatternViewComponent& view)
{
    // Running top edge, where each row must begin. With two rows 108 high, the second must sit at
    // 108 and the view must be 216 high.
    int y = 0;
    for (const auto& row : view.getTrackPanels())
    {
        EXPECT_EQ (row->getY(), y);
        EXPECT_EQ (row->getX(), 0);
        EXPECT_EQ (row->getWidth(), view.getWidth());
        y += row->getHeight();
    }
    EXPECT_EQ (view.getHeight(), y);
}

class PatternView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pattern = document.getCurrentPattern();
        pattern->addNewTrack ("Two");
        pattern->addNewTrack ("Three");
        view = std::make_unique<PatternViewComponent> (&document);
        // Lets the messages posted while the view was built be handled before any test looks at
        // it.
        TestWindow::pump (30);
    }

    // A track the view has not been told about.
    void appendQuietly()
    {
        pattern->appendTrack (std::make_shared<Track> (&document, pattern.get(), pattern->getNumBeats(), "Quiet", 9));
    }

    TrevantDocument document;
    std::shared_ptr<Pattern> pattern;
    std::unique_ptr<PatternViewComponent> view;
};

TEST_F (PatternView, BuildsOneRowPerTrackAfterConstructionAndIsAsHighAsTheRows)
{
    EXPECT_EQ (view->getWidth(), document.mainWindowWidth);
    EXPECT_EQ (tracksOfRows (*view), tracksOf (*pattern));
    for (const auto& row : view->getTrackPanels())
        EXPECT_EQ (row->getHeight(), row->getTrack()->trackHeight);
    expectStacked (*view);
    EXPECT_FALSE (view->getInsertIndicator().isVisible());
    EXPECT_TRUE (view->getInsertIndicator().isOpaque());
}

TEST_F (PatternView, RebuildsForTheFlagsThatMayReplaceTracksOnly)
{
    // Each flag, paired with whether it must rebuild the rows. A rebuild shows up as the row count
    // growing to match the quietly appended track.
    const struct { int flag; bool rebuilds; } cases[] = {
        { DocInfoFlag::refresh, false },         { DocInfoFlag::notesReplaced, true },
        { DocInfoFlag::trackOrder, true },       { DocInfoFlag::trackSelection, false },
        { DocInfoFlag::scaleLock, false },       { DocInfoFlag::fileName, true },
        { DocInfoFlag::modifiedState, false },   { DocInfoFlag::zoom, true },
        { DocInfoFlag::currentPattern, true },   { DocInfoFlag::patternList, false },
        { DocInfoFlag::patternProperties, true }, { DocInfoFlag::viewMode, false },
        { DocInfoFlag::autoScroll, false },      { DocInfoFlag::compactModifierControls, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.flag);
        // One more unannounced track each round, so before the flag arrives the pattern always has
        // more tracks than the view has rows.
        appendQuietly();
        const auto rowsBefore = view->getNumTrackPanels();

        view->docInfoUpdated (c.flag);

        EXPECT_EQ (view->getNumTrackPanels(), c.rebuilds ? (int) pattern->getTracks().size() : rowsBefore);
        // Brings the rows back in line with the tracks, so the next case starts from a known state
        // whatever this flag did.
        view->rebuildTrackPanels();
    }
}

TEST_F (PatternView, CompactControlsFlagLaysEveryRowOutAgainWithoutRebuilding)
{
    const auto rows = rowsOf (*view);
    // The roll begins one pixel past the row's header; once compact controls are on, it begins one
    // pixel past the narrower compact header.
    EXPECT_EQ (rows[0]->getPianoRoll().getX(), TrackPanel::headerWidth + 1);

    document.shrinkModCtrl = true;
    view->docInfoUpdated (DocInfoFlag::compactModifierControls);

    // The same row objects as before: only their layout changed.
    EXPECT_EQ (rowsOf (*view), rows);
    for (auto* row : rows)
        EXPECT_EQ (row->getPianoRoll().getX(), TrackPanel::compactHeaderWidth + 1);
}

TEST_F (PatternView, ReorderKeepsEveryRowObject)
{
    const auto rows = rowsOf (*view);

    // Moves the third track to the front. The existing rows must move with it into the order 2, 0,
    // 1, without new rows being made.
    pattern->moveTrack (pattern->getTracks()[2].get(), 0);   // notifies the track order

    EXPECT_EQ (rowsOf (*view), (std::vector<TrackPanel*> { rows[2], rows[0], rows[1] }));
    EXPECT_EQ (tracksOfRows (*view), tracksOf (*pattern));
    expectStacked (*view);
}

TEST_F (PatternView, WholeTrackUndoReplacesOnlyThatRowInItsPlace)
{
    const auto rows = rowsOf (*view);
    // Holding the shared pointer keeps the old Track alive, so a track made by the undo cannot
    // reuse its address. That makes the inequality check below prove the track was replaced.
    const auto held = pattern->getTracks()[1];   // so the rebuilt track cannot take its address
    auto& track = *held;

    NonRecoverableTrackContnetChangeAction action (&document, pattern->getUuid());
    action.captureBefore (track);
    track.setNote (0, 60, NoteData { 0.5f, 240 }, true);
    action.captureAfter (track);
    // The test expects rows 0 and 2 to stay the same objects, and row 1 to show the pattern's new
    // track object at the same position.
    action.undo();

    const auto after = rowsOf (*view);
    ASSERT_EQ (after.size(), 3u);
    EXPECT_EQ (after[0], rows[0]);
    EXPECT_EQ (after[2], rows[2]);
    EXPECT_EQ (after[1]->getTrack(), pattern->getTracks()[1]);
    EXPECT_NE (after[1]->getTrack().get(), &track);
    expectStacked (*view);
}

TEST_F (PatternView, RowsOfTracksShowingTheirLanesAreTallerAtOnce)
{
    pattern->getTracks()[1]->showDetailView = true;
    pattern->getTracks()[1]->trackHeight = 60;
    // Replacing the track with one built from its own XML makes the view resize that row to
    // trackHeight plus the lane height, e.g. 60 plus detailViewHeight. Row 0 stays 108.
    pattern->replaceTrackFromXml (pattern->getTracks()[1]->getUuid(), *pattern->getTracks()[1]->createXml (false));

    EXPECT_EQ (view->getTrackPanel (1)->getHeight(), 60 + TrackPanel::detailViewHeight);
    EXPECT_EQ (view->getTrackPanel (0)->getHeight(), 108);
    expectStacked (*view);
}

TEST_F (PatternView, ARowThatChangesItsHeightIsStackedAgainByFitToRows)
{
    auto* row = view->getTrackPanel (0);
    row->getTrack()->showDetailView = true;
    // A row changing its own height does not move the rows below it; fitToRows stacks them again.
    // Given a width, as in the 500 case below, it also sets the view to that width.
    row->updateDetailView();
    view->fitToRows();

    EXPECT_EQ (row->getHeight(), 108 + TrackPanel::detailViewHeight);
    expectStacked (*view);

    view->fitToRows (500);
    EXPECT_EQ (view->getWidth(), 500);
    expectStacked (*view);
}

TEST (PatternViewInMainComponent, APatternWithoutTracksHasNoRowsAndAnEmptyScrollRange)
{
    TrevantDocument document;
    TrevantMainComponent main (&document);

    // The rows and the scroll range come with the first refresh, a message after it was made.
    auto& view = main.getPatternView();
    // Waits for both, since they arrive by message after construction. A new document's pattern
    // has a single track.
    TestWindow::pumpUntil ([&] { return view.getNumTrackPanels() == 1 && main.getScrollBar().getMaximumRangeLimit() > 0.0; });
    ASSERT_EQ (view.getNumTrackPanels(), 1);
    EXPECT_GT (main.getScrollBar().getMaximumRangeLimit(), 0.0);

    auto* empty = document.addNewPattern();
    // Removing its only track leaves a pattern with none. The view is expected to have no rows and
    // zero height, and the scroll bar a 0 to 0 range and no visibility.
    empty->removeTrack (empty->getTracks().front()->getUuid());
    TestWindow::pump (30);

    EXPECT_EQ (view.getNumTrackPanels(), 0);
    EXPECT_EQ (view.getHeight(), 0);
    EXPECT_EQ (main.getScrollBar().getRangeLimit(), juce::Range<double> (0.0, 0.0));
    EXPECT_EQ (main.getScrollBar().getCurrentRange(), juce::Range<double> (0.0, 0.0));
    EXPECT_FALSE (main.getScrollBar().isVisible());
}

TEST (PatternViewInMainComponent, RowsFillTheViewportsVisibleWidth)
{
    TrevantDocument document;
    // Six added tracks plus the one a new pattern has make seven rows.
    for (int i = 0; i < 6; ++i)
        document.getCurrentPattern()->addNewTrack ("T" + juce::String (i));

    TrevantMainComponent main (&document);

    // The rows come with the first refresh, a message after the component was made.
    auto& view = main.getPatternView();
    TestWindow::pumpUntil ([&] { return view.getNumTrackPanels() == 7; });
    ASSERT_EQ (view.getNumTrackPanels(), 7);
    // Seven rows do not fit: the vertical scroll bar shows and the rows end where it begins.
    EXPECT_TRUE (main.getViewport().getVerticalScrollBar().isVisible());
    // The rows end where the vertical scroll bar begins, so the view is narrower than the main
    // component.
    EXPECT_EQ (view.getWidth(), main.getViewport().getMaximumVisibleWidth());
    EXPECT_LT (view.getWidth(), main.getWidth());
}
}

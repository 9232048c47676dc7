/*
 * Tests the three-cell transport control on its own and inside UpperBar: its default cells and
 * texts, the colour of each icon lit and unlit, and how clicks on its cells write the document's
 * playing, record, startBeat and resetRequested values while keeping the lit cells in step. The
 * two helpers read the cells as one row and turn a column into a click point, so each test drives
 * the cells through the window as a user would. A refresh sent through the document's listeners
 * makes the cells follow transport state written elsewhere.
 */
#include "core/TrevantDocument.h"
#include "editors/PlayControlButtons.h"
#include "editors/UpperBar.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

namespace
{
// Reads the one row in column order Stop, Play, Rec, so a whole transport state compares as one
// vector, such as { 0, 1, 1 } for playing and recording.
std::vector<int> statesOf (const PlayControlButtons& cells)
{
    return { cells.getCellState (0, 0), cells.getCellState (1, 0), cells.getCellState (2, 0) };
}

// Splits the width evenly into three and returns the middle of the chosen column in the parent's
// coordinates, which is what the window clicks in; for cells 90 px wide at x 0, column 1 gives x
// 45.
juce::Point<float> centreOfCell (const PlayControlButtons& cells, int column)
{
    const float w = (float) cells.getWidth() / 3.0f;
    return cells.getPosition().toFloat() + juce::Point<float> (w * ((float) column + 0.5f), (float) cells.getHeight() / 2.0f);
}
}

TEST (PlayControlButtons, ThreeToggleCellsWithStopLit)
{
    PlayControlButtons cells;
    EXPECT_EQ (cells.getNumColumns(), 3);
    EXPECT_EQ (cells.getNumRows(), 1);
    EXPECT_TRUE (cells.isToggleMode());
    EXPECT_FLOAT_EQ (cells.getCornerSize(), 5.0f);
    // With no icon margin each icon spans its whole cell, which the pixel positions in the next
    // test rely on.
    EXPECT_FLOAT_EQ (cells.iconMargin, 0.0f);
    EXPECT_EQ (statesOf (cells), (std::vector<int> { 1, 0, 0 }));
    EXPECT_EQ (cells.getCellText (0, 0), "Stop");
    EXPECT_EQ (cells.getCellText (1, 0), "Play");
    EXPECT_EQ (cells.getCellText (2, 0), "Rec");
}

TEST (PlayControlButtons, DrawsEachIconInItsColourWhenLit)
{
    PlayControlButtons cells;
    cells.setSize (90, 30);

    // Cells 30 x 30: a 30 px square, a triangle touching the right edge, a circle.
    auto image = TestWindow::snapshot (cells);
    // With three 30 px cells, x 15 is the middle of Stop's cell, x 50 lies inside Play's triangle
    // close to its tip at x 60, and x 75 is the middle of Rec's circle.
    EXPECT_EQ (image.getPixelAt (15, 15).getARGB(), 0xff2db2d6u);   // lit Stop
    EXPECT_EQ (image.getPixelAt (50, 15).getARGB(), 0xffd3d3d3u);   // unlit Play, near its tip
    EXPECT_EQ (image.getPixelAt (75, 15).getARGB(), 0xffd3d3d3u);   // unlit Rec
    // Only the alpha byte is checked, so the test holds whatever colour would have been drawn:
    // nothing at all may be drawn at these points.
    EXPECT_EQ (image.getPixelAt (62, 3).getARGB() & 0xff000000u, 0u);   // beside the triangle
    EXPECT_EQ (image.getPixelAt (62, 27).getARGB() & 0xff000000u, 0u);

    // Turns Stop off and Play and Rec on, so the second snapshot shows each icon in the other
    // state from the first.
    cells.setCellState (0, 0, 0, false);
    cells.setCellState (1, 0, 1, false);
    cells.setCellState (2, 0, 1, false);
    image = TestWindow::snapshot (cells);
    EXPECT_EQ (image.getPixelAt (15, 15).getARGB(), 0xffd3d3d3u);
    EXPECT_EQ (image.getPixelAt (50, 15).getARGB(), 0xff90ee90u);
    EXPECT_EQ (image.getPixelAt (75, 15).getARGB(), 0xffffb6c1u);
}

// The transport writes the engine relies on, made by clicks on the cells.
TEST (UpperBarTransport, ClicksWriteTheTransportAndKeepTheCellsInStep)
{
    TrevantDocument document;
    UpperBar bar (document);
    bar.setSize (880, 30);
    TestWindow window (bar);
    auto& cells = bar.getTransport();
    // Cleared first, so that the later check that one Stop leaves it false measures only that
    // click.
    document.resetRequested.store (false);

    window.click (centreOfCell (cells, PlayControlButtons::playCell));
    EXPECT_EQ (document.playing.load(), TransportState::runningOnOwnClock);
    EXPECT_EQ (statesOf (cells), (std::vector<int> { 0, 1, 0 }));

    // Play while playing changes nothing.
    window.click (centreOfCell (cells, PlayControlButtons::playCell));
    EXPECT_EQ (document.playing.load(), TransportState::runningOnOwnClock);
    EXPECT_EQ (statesOf (cells), (std::vector<int> { 0, 1, 0 }));

    // Rec records while playing on; Rec again stops only the recording.
    window.click (centreOfCell (cells, PlayControlButtons::recCell));
    EXPECT_TRUE (document.record.load());
    EXPECT_EQ (statesOf (cells), (std::vector<int> { 0, 1, 1 }));
    window.click (centreOfCell (cells, PlayControlButtons::recCell));
    EXPECT_FALSE (document.record.load());
    EXPECT_EQ (document.playing.load(), TransportState::runningOnOwnClock);

    // Stop pauses; a second Stop rewinds to the start.
    document.startBeat.store (5.0);
    // startBeat was set to 5 so that the rewind made by the second Stop shows as a change to 0.
    window.click (centreOfCell (cells, PlayControlButtons::stopCell));
    EXPECT_EQ (document.playing.load(), TransportState::stopped);
    EXPECT_FALSE (document.resetRequested.load());
    EXPECT_EQ (statesOf (cells), (std::vector<int> { 1, 0, 0 }));

    window.click (centreOfCell (cells, PlayControlButtons::stopCell));
    EXPECT_EQ (document.startBeat.load(), 0.0);
    EXPECT_TRUE (document.resetRequested.load());
    EXPECT_EQ (statesOf (cells), (std::vector<int> { 1, 0, 0 }));

    // Rec from stopped plays and records at once.
    window.click (centreOfCell (cells, PlayControlButtons::recCell));
    EXPECT_EQ (document.playing.load(), TransportState::runningOnOwnClock);
    EXPECT_TRUE (document.record.load());
    EXPECT_EQ (statesOf (cells), (std::vector<int> { 0, 1, 1 }));
}

TEST (UpperBarTransport, CellsFollowTheTransportOnRefresh)
{
    TrevantDocument document;
    UpperBar bar (document);
    // followingHost lights Play just as runningOnOwnClock does; no click is made, so only the
    // refresh notification can have brought the state into the cells.
    document.playing.store (TransportState::followingHost);
    document.record.store (true);
    document.notifyListeners (DocInfoFlag::refresh, false);
    EXPECT_EQ (statesOf (bar.getTransport()), (std::vector<int> { 0, 1, 1 }));
}

/*
 * Checks where the main component puts each child for a given size, view mode and header width.
 * Each case builds a fresh document with the view mode and compact flag set. It then sizes a main
 * component that has no window, runs its layout, and compares the nine bounds and the song view's
 * visibility that layoutOf collects against the case's expected Layout. Across the cases the four
 * bars stack at the top, the ruler and scroll bar start at the header column's right edge, and in
 * song mode the song view takes the bottom.
 */
#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "editors/CommonRulerView.h"
#include "editors/PatternSelectorComponent.h"
#include "editors/PatternUpperBar.h"
#include "editors/SongView.h"
#include "editors/TimeIndicator.h"
#include "editors/UpperBar.h"
#include "ui/CommonBar.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

using juce::Rectangle;

namespace
{
struct Layout
{
    // Filled by position in layoutOf and in every case below, so a new field must go at the same
    // place in all of them.
    Rectangle<int> commonBar, upperBar, patternSelector, patternUpperBar, ruler, songView, scrollBar, viewport,
        timeIndicator;
    // Kept apart from the bounds because they cannot tell it: in song mode at 880 x 150 the song
    // view has zero height yet is still visible.
    bool songViewVisible;
};

// Reads every bound through the component's const getters, so taking it changes nothing.
Layout layoutOf (const TrevantMainComponent& main)
{
    return { main.getCommonBar().getBounds(), main.getUpperBar().getBounds(),
             main.getPatternSelector().getBounds(), main.getPatternUpperBar().getBounds(),
             main.getRulerView().getBounds(), main.getSongView().getBounds(),
             main.getScrollBar().getBounds(), main.getViewport().getBounds(),
             main.getTimeIndicator().getBounds(), main.getSongView().isVisible() };
}

struct LayoutCase
{
    const char* name;
    int width, height;
    bool songMode, compact;
    Layout expected;
};

// gtest finds this overload by argument-dependent lookup and prints only the case's name in
// failure messages, not the struct's raw bytes.
void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

class MainComponentLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P (MainComponentLayout, PlacesEveryChild)
{
    const auto& c = GetParam();
    TrevantDocument document;
    // The document stores pattern mode, the inverse of the case's song mode.
    document.patternMode.store (! c.songMode);
    document.shrinkModCtrl = c.compact;

    TrevantMainComponent main (&document);
    main.setSize (c.width, c.height);
    // setSize calls resized only when the size changes, and 880 x 600 is the size the component
    // starts with, so the layout is run explicitly.
    main.resized();

    const auto actual = layoutOf (main);
    const auto& e = c.expected;
    EXPECT_EQ (actual.commonBar, e.commonBar);
    EXPECT_EQ (actual.upperBar, e.upperBar);
    EXPECT_EQ (actual.patternSelector, e.patternSelector);
    EXPECT_EQ (actual.patternUpperBar, e.patternUpperBar);
    EXPECT_EQ (actual.ruler, e.ruler);
    EXPECT_EQ (actual.songView, e.songView);
    EXPECT_EQ (actual.songViewVisible, e.songViewVisible);
    EXPECT_EQ (actual.scrollBar, e.scrollBar);
    EXPECT_EQ (actual.viewport, e.viewport);
    EXPECT_EQ (actual.timeIndicator, e.timeIndicator);
}

// Bars of 24, 30, 50 and 30 px end at 134, and the ruler takes 20 px to 154. At 600 px in pattern
// mode the scroll bar takes the last 10 px (590) and the viewport gets 590 - 154 = 436. In song
// mode a 100 px song view from 500 pushes the scroll bar to 490 and leaves the viewport 336. The
// header column is 384 px wide, or 134 when compact.
INSTANTIATE_TEST_SUITE_P (
    Sizes, MainComponentLayout,
    ::testing::Values (
        LayoutCase { "pattern 880 x 600", 880, 600, false, false,
                     { { 0, 0, 880, 24 }, { 0, 24, 880, 30 }, { 0, 54, 880, 50 }, { 0, 104, 880, 30 },
                       { 384, 134, 496, 20 }, {}, { 384, 590, 496, 10 }, { 0, 154, 880, 436 },
                       { 0, 134, 1, 456 }, false } },
        LayoutCase { "song 880 x 600", 880, 600, true, false,
                     { { 0, 0, 880, 24 }, { 0, 24, 880, 30 }, { 0, 54, 880, 50 }, { 0, 104, 880, 30 },
                       { 384, 134, 496, 20 }, { 0, 500, 880, 100 }, { 384, 490, 496, 10 }, { 0, 154, 880, 336 },
                       { 0, 134, 1, 356 }, true } },
        LayoutCase { "compact 880 x 600", 880, 600, false, true,
                     { { 0, 0, 880, 24 }, { 0, 24, 880, 30 }, { 0, 54, 880, 50 }, { 0, 104, 880, 30 },
                       { 134, 134, 746, 20 }, {}, { 134, 590, 746, 10 }, { 0, 154, 880, 436 },
                       { 0, 134, 1, 456 }, false } },
        // The lowest parts give way first.
        LayoutCase { "pattern 880 x 150", 880, 150, false, false,
                     { { 0, 0, 880, 24 }, { 0, 24, 880, 30 }, { 0, 54, 880, 50 }, { 0, 104, 880, 30 },
                       { 384, 134, 496, 16 }, {}, { 384, 150, 496, 0 }, { 0, 150, 880, 0 },
                       { 0, 134, 1, 6 }, false } },
        LayoutCase { "song 880 x 150", 880, 150, true, false,
                     { { 0, 0, 880, 24 }, { 0, 24, 880, 30 }, { 0, 54, 880, 50 }, { 0, 104, 880, 30 },
                       { 384, 134, 496, 16 }, { 0, 150, 880, 0 }, { 384, 150, 496, 0 }, { 0, 150, 880, 0 },
                       { 0, 134, 1, 0 }, true } },
        LayoutCase { "song 880 x 250", 880, 250, true, false,
                     { { 0, 0, 880, 24 }, { 0, 24, 880, 30 }, { 0, 54, 880, 50 }, { 0, 104, 880, 30 },
                       { 384, 134, 496, 20 }, { 0, 154, 880, 96 }, { 384, 154, 496, 0 }, { 0, 154, 880, 0 },
                       { 0, 134, 1, 6 }, true } },
        // The header column never passes the width.
        LayoutCase { "pattern 300 x 600", 300, 600, false, false,
                     { { 0, 0, 300, 24 }, { 0, 24, 300, 30 }, { 0, 54, 300, 50 }, { 0, 104, 300, 30 },
                       { 300, 134, 0, 20 }, {}, { 300, 590, 0, 10 }, { 0, 154, 300, 436 },
                       { 0, 134, 1, 456 }, false } }),
    [] (const auto& info)
    {
        // gtest accepts only letters, digits and underscores in a test name, so spaces are
        // dropped: "pattern 880 x 600" becomes "pattern880x600".
        return juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789").toStdString();
    });
}

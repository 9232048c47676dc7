/*
 * Checks the generator's drawing and editing views: the arpeggio grid, the radiation weight bars
 * and the duration bars. The grid fixture feeds the generator fixed row notes and a centre taken
 * from them, then clicks, drags and wheels at cell centres derived from the grid's geometry and
 * reads the result from the pattern cells, its length and the centre note. Snapshots compare
 * single pixels with GeneratorColours values. The weight and duration views work on arrays the
 * test owns, which it changes or reads back around each gesture.
 */
#include "chords/TimingPatternGenerator.h"
#include "chords/generator/ArpegioPatternView.h"
#include "chords/generator/DurationPatternView.h"
#include "chords/generator/GeneratorColours.h"
#include "chords/generator/RadiationComp.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

namespace
{
// The grid as the generator window lays it out: 210 x 200, slots 11.5625 wide, rows 12 high.
struct GridFixture : ::testing::Test
{
    GridFixture()
    {
        // Both sources read rows when called, so clearing rows later drops the labels; the centre
        // is rows[8] (64), or -1 with no rows.
        generator.rowNotesSource = [this] { return rows; };
        generator.centreNoteSource = [this] { return rows.empty() ? -1 : rows[8]; };
        generator.arpeggioPattern.clear();
        view.setSize (210, 200);
    }

    // The centre of a cell in view coordinates.
    juce::Point<float> cell (int slot, int row) const
    {
        // A 25-pixel label column on the left and an 8-pixel strip on top leave 185 / 16 = 11.5625
        // per slot and 192 / 16 = 12 per row, with row 0 at the bottom.
        return { 25.0f + ((float) slot + 0.5f) * view.getSlotWidth(),
                 8.0f + ((float) (15 - row) + 0.5f) * view.getRowHeight() };
    }

    int at (int slot, int row) const { return generator.arpeggioPattern.cells[(size_t) slot][(size_t) row]; }

    std::vector<int> rows { 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67, 69, 71, 72, 74, 76 };
    DefaultTimingGenerator generator;
    ArpegioPatternView view { generator };
};

TEST_F (GridFixture, AClickTogglesOneCellAndADragPaintsARow)
{
    TestWindow window (view);

    // Cell (0, 0) is at (25 + 5.78, 8 + 15.5 × 12) = (30.78, 194).
    window.click (cell (0, 0));
    EXPECT_EQ (at (0, 0), 127) << "the very first click acts, bottom-left cell included";
    window.click (cell (0, 0));
    EXPECT_EQ (at (0, 0), 0) << "a click on an on cell turns it off";

    // Press on an off cell, drag across the row and back over the first cell.
    window.press (cell (2, 5));
    for (int slot = 3; slot <= 6; ++slot)
        window.drag (cell (slot, 5));
    window.drag (cell (2, 5));
    window.release (cell (2, 5));

    for (int slot = 2; slot <= 6; ++slot)
        EXPECT_EQ (at (slot, 5), 127) << slot;
    EXPECT_EQ (at (7, 5), 0);

    // Back and forth inside one cell changes it once per press.
    window.press (cell (9, 9));
    window.drag (cell (9, 9) + juce::Point<float> (3.0f, 2.0f));
    window.drag (cell (9, 9));
    window.release (cell (9, 9));
    EXPECT_EQ (at (9, 9), 127);
}

TEST_F (GridFixture, EraseModeOnlyClears)
{
    generator.arpeggioPattern.cells[4][3] = 127;
    generator.arpeggioPattern.cells[5][3] = 127;
    view.setEditMode (false);
    TestWindow window (view);

    // In erase mode a click never turns a cell on, and a drag clears every cell it crosses.
    window.click (cell (3, 3));
    EXPECT_EQ (at (3, 3), 0) << "an off cell stays off";

    window.press (cell (3, 3));
    window.drag (cell (4, 3));
    window.drag (cell (5, 3));
    window.drag (cell (6, 3));
    window.release (cell (6, 3));
    EXPECT_EQ (at (4, 3), 0);
    EXPECT_EQ (at (5, 3), 0);
    EXPECT_EQ (at (6, 3), 0);
}

TEST_F (GridFixture, TheHandleSetsTheLengthWithinOneToSixteen)
{
    TestWindow window (view);
    const float sw = view.getSlotWidth();
    // Grabs the handle 3 pixels left of the slot 16 boundary, inside the top strip.
    const juce::Point<float> handle { 25.0f + 16.0f * sw - 3.0f, 4.0f };

    window.press (handle);
    window.drag (handle - juce::Point<float> (3.2f * sw, 0.0f));
    window.release (handle - juce::Point<float> (3.2f * sw, 0.0f));
    // Moving 3.2 slots left puts the pointer about 12.5 slots from the grid's left edge, which
    // sets length 13.
    EXPECT_EQ (generator.arpeggioPattern.length, 13);

    const juce::Point<float> handle13 { 25.0f + 13.0f * sw - 3.0f, 4.0f };
    window.press (handle13);
    window.drag ({ -100.0f, 4.0f });
    // Dragging far past either end holds the length at 1 and at 16.
    EXPECT_EQ (generator.arpeggioPattern.length, 1);
    window.drag ({ 400.0f, 4.0f });
    EXPECT_EQ (generator.arpeggioPattern.length, 16);
    window.release ({ 400.0f, 4.0f });

    // Elsewhere in the strip nothing happens, and no cell is toggled.
    window.click ({ 60.0f, 4.0f });
    EXPECT_EQ (generator.arpeggioPattern.length, 16);
    for (int slot = 0; slot < 16; ++slot)
        for (int row = 0; row < 16; ++row)
            ASSERT_EQ (at (slot, row), 0);
}

TEST_F (GridFixture, SnapshotShowsCellsLabelsAndTheHandle)
{
    generator.arpeggioPattern.cells[0][0] = 127;
    generator.arpeggioPattern.cells[14][15] = 127;
    generator.arpeggioPattern.length = 12;
    TestWindow window (view);

    const auto image = TestWindow::snapshot (view);
    auto pixel = [&] (juce::Point<float> p) { return image.getPixelAt ((int) p.x, (int) p.y); };

    EXPECT_EQ (pixel (cell (0, 0)), GeneratorColours::on);
    EXPECT_EQ (pixel (cell (1, 0)), GeneratorColours::off);
    // Cells from slot 12 on lie past length 12 and use the halved colour, whether on or off.
    EXPECT_EQ (pixel (cell (14, 15)), GeneratorColours::halved (GeneratorColours::on)) << "past the length";
    EXPECT_EQ (pixel (cell (13, 3)), GeneratorColours::halved (GeneratorColours::off));
    EXPECT_EQ (image.getPixelAt (2, 10), GeneratorColours::label) << "a label cell's corner";
    // 25 + 12 × 11.5625 = 163.75, so the probe is x 162, just left of the boundary at the length.
    EXPECT_EQ (image.getPixelAt ((int) (25.0f + 12.0f * view.getSlotWidth()) - 1, 1), juce::Colour (0xffffffff))
        << "the handle at the length";

    // No selected track: no labels, cells still drawn.
    rows.clear();
    const auto bare = TestWindow::snapshot (view);
    EXPECT_EQ (bare.getPixelAt (2, 10), GeneratorColours::background);
    EXPECT_EQ (bare.getPixelAt ((int) cell (0, 0).x, (int) cell (0, 0).y), GeneratorColours::on);
}

TEST_F (GridFixture, TheWheelOverTheLabelsMovesTheCentreToTheNextResolvedNote)
{
    // Resolves to the nearest multiple of 3 at or above the request.
    generator.centreNoteSource = [this] { return generator.centreNote + (3 - generator.centreNote % 3) % 3; };
    generator.centreNote = 60;
    TestWindow window (view);
    juce::MouseWheelDetails up {}, down {};
    up.deltaY = 1.0f;
    down.deltaY = -1.0f;

    const auto wheel = [&] (juce::Point<float> p, const juce::MouseWheelDetails& w)
    {
        window.peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, p, juce::Time::currentTimeMillis(), w);
    };

    wheel ({ 10.0f, 100.0f }, up);
    // One notch up moved the request to 61, whose resolved 63 differs from 60's resolved 60.
    EXPECT_EQ (generator.centreNote, 61) << "60 resolves to 60, 61 to 63";
    wheel ({ 100.0f, 100.0f }, up);
    // x 100 lies over the cells, outside the 25-pixel label column.
    EXPECT_EQ (generator.centreNote, 61) << "only over the labels";
    wheel ({ 10.0f, 100.0f }, down);
    EXPECT_EQ (generator.centreNote, 60);

    generator.centreNoteSource = [] { return 64; };   // a chord's middle note: the wheel changes nothing
    wheel ({ 10.0f, 100.0f }, up);
    // When the resolved note cannot change, centreNote stays where it was, both at 60 and at 127.
    EXPECT_EQ (generator.centreNote, 60);
    generator.centreNote = 127;
    wheel ({ 10.0f, 100.0f }, up);
    EXPECT_EQ (generator.centreNote, 127);
}

TEST_F (GridFixture, ViewsTooSmallToDivideDrawNothingAndIgnoreClicks)
{
    // At 20 × 6 the view is narrower than the label column and shorter than the top strip, leaving
    // no room for slots or rows.
    view.setSize (20, 6);
    TestWindow window (view);
    window.click ({ 10.0f, 3.0f });
    window.click ({ 19.0f, 5.0f });

    for (int slot = 0; slot < 16; ++slot)
        for (int row = 0; row < 16; ++row)
            ASSERT_EQ (at (slot, row), 0);
    EXPECT_EQ (generator.arpeggioPattern.length, 16);
    EXPECT_EQ (TestWindow::snapshot (view).getPixelAt (10, 3), GeneratorColours::background);
}

TEST (RadiationComp, DragSetsAWeightDoubleClickZeroesIt)
{
    std::array<double, 8> weights { 0.0, 0.2, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 };
    RadiationComp view (weights);
    view.setSize (210, 50);
    TestWindow window (view);

    // 210 / 8 = 26.25 pixels per bar puts x 36 in bar 1.
    window.press ({ 36.0f, 30.0f });
    window.drag ({ 36.0f, 5.0f });   // up by half the height
    window.release ({ 36.0f, 5.0f });
    // Dragging up 25 of the 50 pixels adds 0.5 to the value at the press: 0.2 becomes 0.7.
    EXPECT_NEAR (weights[1], 0.7, 1e-9);

    window.press ({ 36.0f, 30.0f });
    window.drag ({ 36.0f, -200.0f });
    // The weight stays within 0 to 1 however far the drag goes.
    EXPECT_DOUBLE_EQ (weights[1], 1.0);
    window.drag ({ 36.0f, 300.0f });
    EXPECT_DOUBLE_EQ (weights[1], 0.0);
    window.release ({ 36.0f, 300.0f });

    // Two clicks 50 ms apart on bar 0.
    weights[0] = 1.0;
    auto time = juce::Time::currentTimeMillis() + 5000;
    // Press, release, press, release on bar 0 at x 5, with timestamps 50 ms apart, which the peer
    // reads as a double click.
    for (int mods : { (int) juce::ModifierKeys::leftButtonModifier, 0, (int) juce::ModifierKeys::leftButtonModifier, 0 })
        window.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 5.0f, 25.0f }, juce::ModifierKeys (mods),
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 50);
    EXPECT_DOUBLE_EQ (weights[0], 0.0);

    // The bar colours: index 0 pure green, index 7 the brightest.
    weights = { 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0 };
    view.repaint();
    const auto image = TestWindow::snapshot (view);
    // x 10 lies in bar 0 and x 200 in bar 7, both at weight 1; x 40 in bar 1 at weight 0 shows the
    // off colour.
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xff008000));
    EXPECT_EQ (image.getPixelAt (200, 10), juce::Colour (0xff69b469));
    EXPECT_EQ (image.getPixelAt (40, 10), GeneratorColours::off);
}

TEST (DurationPatternView, BarsLieSideBySide)
{
    DurationPattern pattern;
    pattern.slots[0] = 1.0;
    pattern.slots[5] = 2.0;   // drawn right after the first bar, not at slot 5
    DurationPatternView view (pattern);
    view.setSize (160, 16);
    const auto image = TestWindow::snapshot (view);

    // The probes fit 10 pixels per unit of length (160 / 16): the bars cover about 0 to 10 and 10
    // to 30, so x 35 and x 55 show background.
    EXPECT_EQ (image.getPixelAt (5, 8), GeneratorColours::on);
    EXPECT_EQ (image.getPixelAt (25, 8), GeneratorColours::on);
    EXPECT_EQ (image.getPixelAt (35, 8), GeneratorColours::background);
    EXPECT_EQ (image.getPixelAt (55, 8), GeneratorColours::background);
}
}

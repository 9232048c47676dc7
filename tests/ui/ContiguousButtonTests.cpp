/*
 * Tests ConitguousButton, a grid of cells drawn as one block, and the widgets built on it. Press,
 * click and release callbacks are driven through TestWindow, alongside hover tracking, cell
 * states, enabled flags, hit testing, triggerClick, corner rounding, and the colours of the
 * up/down, mute/solo/rec, text radio and icon radio rows. Recording wraps any of these classes,
 * logs each callback as text in order, and paints lit cells red and unlit cells blue. A snapshot
 * then shows both the outline of the block and which cells are lit.
 */
#include "support/TestWindow.h"
#include "ui/TrevantDefaultLaF.h"
#include "ui/widgets/ContiguousButtons.h"
#include "ui/widgets/MuteSoloRecButtons.h"
#include "ui/widgets/UpDownButtons.h"

#include <gtest/gtest.h>

namespace
{
// Used by Recording::paintCell: red for a cell whose state is nonzero, blue otherwise.
constexpr juce::uint32 litFill = 0xffff0000, unlitFill = 0xff0000ff;

// Records every callback as text, in order.
template <typename Base>
struct Recording : Base
{
    // Forwards every argument to the wrapped class, then replaces its five callbacks so each logs
    // "name column,row".
    template <typename... Args>
    explicit Recording (Args&&... args) : Base (std::forward<Args> (args)...)
    {
        this->onPress = [this] (int c, int r) { log.add ("press " + cell (c, r)); };
        this->onStateChange = [this] (int s, int c, int r) { log.add ("state " + juce::String (s) + " " + cell (c, r)); };
        this->onClick = [this] (int c, int r) { log.add ("click " + cell (c, r)); };
        this->onRelease = [this] (int c, int r) { log.add ("release " + cell (c, r)); };
        this->onHover = [this] (bool h, int c, int r) { log.add ((h ? "hover " : "leave ") + cell (c, r)); };
    }

    static juce::String cell (int c, int r) { return juce::String (c) + "," + juce::String (r); }

    // Flags and bounds are ignored: only the state picks the colour, and the outline path gives
    // the shape, rounded corners included.
    void paintCell (int state, bool, bool, bool, int, int, juce::Graphics& g, juce::Path& outline,
                    juce::Rectangle<float>) override
    {
        g.setColour (juce::Colour (state != 0 ? litFill : unlitFill));
        g.fillPath (outline);
    }

    // States come row by row: in a 2 x 2 grid, cell (1, 1) is index 3 and cell (0, 1) is index 2.
    std::vector<int> states() const { return this->cellStates; }

    juce::StringArray log;
};

using Grid = Recording<ConitguousButton>;
using Radio = Recording<ContiguousRadioButton>;

// The rasteriser leaves a path's right and bottom edge a hair short of a pixel boundary.
bool isFilledWith (const juce::Image& image, int x, int y, juce::uint32 argb)
{
    const auto pixel = image.getPixelAt (x, y);
    const auto expected = juce::Colour (argb);
    // Alpha may fall slightly short of 255 at the right and bottom edges, so at least 250 is
    // accepted and the colours are compared at full alpha.
    return pixel.getAlpha() >= 250 && pixel.withAlpha ((juce::uint8) 255) == expected.withAlpha ((juce::uint8) 255);
}
}

// Each case gives the class, whether cells toggle, whether a lit radio cell may be deselected, the
// starting states, a disabled cell or -1, the cells pressed and released over, the log joined by
// "|" and the final states.
TEST (ContiguousButton, PressesThroughTheWindow)
{
    struct Case
    {
        const char* name;
        bool radio, toggle, allowDeselect;
        std::vector<int> initial;
        int disabled, pressOn, releaseOver;
        const char* events;
        std::vector<int> after;
    };

    // The table shows a non-toggling cell staying lit, a release over cell 2 still clicking and
    // releasing cell 0, a lit radio cell staying lit unless allowDeselect is set, and a disabled
    // cell logging nothing.
    const Case cases[] = {
        { "toggle on", false, true, false, { 0, 0, 0 }, -1, 1, 1,
          "press 1,0|state 1 1,0|click 1,0|release 1,0", { 0, 1, 0 } },
        { "toggle off", false, true, false, { 0, 1, 0 }, -1, 1, 1,
          "press 1,0|state 0 1,0|click 1,0|release 1,0", { 0, 0, 0 } },
        { "not toggle", false, false, false, { 0, 1, 0 }, -1, 1, 1,
          "press 1,0|state 1 1,0|click 1,0|release 1,0", { 0, 1, 0 } },
        { "disabled cell", false, true, false, { 0, 0, 0 }, 1, 1, 1, "", { 0, 0, 0 } },
        { "press on 0, release over 2", false, true, false, { 0, 0, 0 }, -1, 0, 2,
          "press 0,0|state 1 0,0|click 0,0|release 0,0", { 1, 0, 0 } },
        { "radio other cell", true, true, false, { 1, 0, 0 }, -1, 2, 2,
          "press 2,0|state 1 2,0|click 2,0|release 2,0", { 0, 0, 1 } },
        { "radio lit cell", true, true, false, { 1, 0, 0 }, -1, 0, 0,
          "press 0,0|state 1 0,0|click 0,0|release 0,0", { 1, 0, 0 } },
        { "radio deselect", true, true, true, { 1, 0, 0 }, -1, 0, 0,
          "press 0,0|state 0 0,0|click 0,0|release 0,0", { 0, 0, 0 } },
        { "radio disabled cell", true, true, false, { 1, 0, 0 }, 2, 2, 2, "", { 1, 0, 0 } },
    };

    for (const auto& test : cases)
    {
        // Held through the base class; the log and the state reader are taken from the concrete
        // type before the pointer moves.
        std::unique_ptr<ConitguousButton> button;
        juce::StringArray* log = nullptr;
        std::function<std::vector<int>()> states;

        if (test.radio)
        {
            auto radio = std::make_unique<Radio> (test.toggle, 3, 1, 5.0f);
            radio->allowDeselect = test.allowDeselect;
            log = &radio->log;
            states = [r = radio.get()] { return r->states(); };
            button = std::move (radio);
        }
        else
        {
            auto grid = std::make_unique<Grid> (test.toggle, 3, 1, 5.0f);
            log = &grid->log;
            states = [g = grid.get()] { return g->states(); };
            button = std::move (grid);
        }

        for (int i = 0; i < 3; ++i)
            button->setCellState (i, 0, test.initial[(size_t) i], false);
        if (test.disabled >= 0)
            button->setCellEnabled (test.disabled, false);

        button->setSize (90, 30);
        TestWindow window (*button);
        // Cleared once the window is up, so only the gesture below is compared.
        log->clear();

        // 90 pixels over three cells gives 30 each, so cell 2's centre is at x 75.
        const auto centreOf = [] (int cell) { return juce::Point<float> (15.0f + 30.0f * (float) cell, 15.0f); };
        window.press (centreOf (test.pressOn));
        EXPECT_TRUE (button->isPressed()) << test.name;
        window.drag (centreOf (test.releaseOver));
        window.release (centreOf (test.releaseOver));
        EXPECT_FALSE (button->isPressed()) << test.name;

        // Hover entries depend on the mouse path, so they are removed and only press, state, click
        // and release are compared.
        log->removeString ("hover 0,0");
        log->removeString ("hover 1,0");
        log->removeString ("hover 2,0");
        EXPECT_EQ (log->joinIntoString ("|"), juce::String (test.events)) << test.name;
        EXPECT_EQ (states(), test.after) << test.name;
    }
}

// x 10 and x 12 fall in the same cell and log one hover; leaving logs cell -1,-1. The tooltip
// comes from cellText for the hovered cell.
TEST (ContiguousButton, HoverFollowsTheMouse)
{
    Grid grid (false, 3, 1, 5.0f);
    grid.setSize (90, 30);
    grid.cellText = [] (int c, int) { return "cell " + juce::String (c); };
    TestWindow window (grid);
    grid.log.clear();

    window.move (10, 10);
    window.move (12, 10);
    window.move (50, 10);
    EXPECT_TRUE (grid.isHovered());
    EXPECT_EQ (grid.getTooltip(), "cell 1");
    EXPECT_EQ (grid.getHoverCell(), (ConitguousButton::Cell { 1, 0 }));
    window.leave();
    EXPECT_FALSE (grid.isHovered());
    EXPECT_EQ (grid.log.joinIntoString ("|"), "hover 0,0|hover 1,0|leave -1,-1");
}

TEST (ContiguousButton, CellStateAndEnabledFlags)
{
    Grid grid (true, 2, 2, 0.0f);
    // With notification on, setting the same state again is reported again; with it off nothing is
    // logged.
    grid.setCellState (1, 1, 1, true);
    grid.setCellState (1, 1, 1, true);   // same state: still reported
    grid.setCellState (0, 1, 1, false);
    EXPECT_EQ (grid.log.joinIntoString ("|"), "state 1 1,1|state 1 1,1");
    EXPECT_EQ (grid.states(), (std::vector<int> { 0, 0, 1, 1 }));
    EXPECT_EQ (grid.getCellState (1, 1), 1);

    // In a 2 x 2 grid, index 3 is cell (1, 1).
    grid.setCellEnabled (3, false);
    EXPECT_FALSE (grid.isCellEnabled (3));
    grid.setCellState (1, 1, 0, true);   // no enabled check
    EXPECT_EQ (grid.getCellState (1, 1), 0);

    // 100 x 50 over 2 x 2 gives 50 x 25 cells: (49, 24) is the last point of (0, 0) and (50, 25)
    // the first of (1, 1); the outside point (-5, 500) lands in column 0, row 1.
    grid.setSize (100, 50);
    EXPECT_EQ (grid.getCellAt ({ 49, 24 }), (ConitguousButton::Cell { 0, 0 }));
    EXPECT_EQ (grid.getCellAt ({ 50, 25 }), (ConitguousButton::Cell { 1, 1 }));
    EXPECT_EQ (grid.getCellAt ({ -5, 500 }), (ConitguousButton::Cell { 0, 1 }));
}

// triggerClick runs the whole press-to-release sequence without a mouse and leaves the button
// neither hovered nor pressed; clicking a radio row's lit cell again keeps it lit.
TEST (ContiguousButton, TriggerClick)
{
    // as the transport cells use it: the base press and release
    Grid transport (true, 3, 1, 5.0f);
    transport.triggerClick (1);
    EXPECT_EQ (transport.log.joinIntoString ("|"), "press 1,0|state 1 1,0|click 1,0|release 1,0");
    EXPECT_FALSE (transport.isHovered());
    EXPECT_FALSE (transport.isPressed());

    // a radio row keeps one lit cell
    Radio radio (true, 3, 1, 5.0f);
    radio.selectCell (0, 0);
    radio.triggerClick (2);
    EXPECT_EQ (radio.states(), (std::vector<int> { 0, 0, 1 }));
    radio.triggerClick (2);
    EXPECT_EQ (radio.states(), (std::vector<int> { 0, 0, 1 }));
    EXPECT_EQ (radio.log.joinIntoString ("|"),
               "press 2,0|state 1 2,0|click 2,0|release 2,0|press 2,0|state 1 2,0|click 2,0|release 2,0");
    EXPECT_EQ (radio.getSelectedIndex(), 2);
}

// With a radius the four outer corner pixels are clear, and with 0 they are filled; the joint
// checks show each inner edge between cells is square.
TEST (ContiguousButton, OnlyTheBlocksOuterCornersAreRounded)
{
    struct Case
    {
        int columns, rows, width, height;
        float corner;
    };

    for (auto test : { Case { 1, 1, 30, 30, 5.0f }, Case { 3, 1, 90, 30, 5.0f }, Case { 1, 2, 20, 40, 5.0f },
                       Case { 3, 1, 90, 30, 0.0f } })
    {
        Grid grid (false, test.columns, test.rows, test.corner);
        grid.setSize (test.width, test.height);
        TestWindow window (grid);
        const auto image = TestWindow::snapshot (grid);
        const int right = test.width - 1, bottom = test.height - 1;
        const bool rounded = test.corner > 0.0f;
        const auto label = juce::String (test.columns) + "x" + juce::String (test.rows) + " corner "
                           + juce::String (test.corner);

        for (auto [x, y] : { std::pair { 0, 0 }, { right, 0 }, { 0, bottom }, { right, bottom } })
            if (rounded)
                EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << label << " at " << x << "," << y;
            else
                EXPECT_TRUE (isFilledWith (image, x, y, unlitFill)) << label << " at " << x << "," << y;

        // every joint between cells is square
        const float cellW = (float) test.width / (float) test.columns, cellH = (float) test.height / (float) test.rows;
        // For 3 x 1 at 90 x 30, cellW is 30, so x 29 and x 30 are checked at y 0 and y 29.
        for (int c = 1; c < test.columns; ++c)
            for (int x : { (int) (cellW * (float) c) - 1, (int) (cellW * (float) c) })
                for (int y : { 0, bottom })
                    EXPECT_TRUE (isFilledWith (image, x, y, unlitFill)) << label << " at " << x << "," << y;
        for (int r = 1; r < test.rows; ++r)
            for (int y : { (int) (cellH * (float) r) - 1, (int) (cellH * (float) r) })
                for (int x : { 0, right })
                    EXPECT_TRUE (isFilledWith (image, x, y, unlitFill)) << label << " at " << x << "," << y;
    }
}

// The 20 x 30 component holds two 20 x 15 cells, up above and down below; only the pressed
// triangle takes pressedColour.
TEST (ContiguousButton, UpDownTriangles)
{
    UpDownButtons buttons;
    buttons.setSize (20, 30);
    int ups = 0, downs = 0;
    buttons.onUp = [&] { ++ups; };
    buttons.onDown = [&] { ++downs; };
    TestWindow window (buttons);

    auto image = TestWindow::snapshot (buttons);
    // up: s = 13 in a 20 x 15 cell; base on y = 14 from x 3.5 to 16.5, apex at y 14 - 11.26
    EXPECT_EQ (argbAt (image, 10, 13), UpDownButtons::idleColour);
    EXPECT_EQ (image.getPixelAt (10, 14).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 1).getAlpha(), 0);
    EXPECT_EQ (argbAt (image, 10, 5), UpDownButtons::idleColour);
    EXPECT_EQ (image.getPixelAt (2, 13).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (17, 13).getAlpha(), 0);
    // down: hangs from y = 16 to 16 + 11.26
    EXPECT_EQ (image.getPixelAt (10, 15).getAlpha(), 0);
    EXPECT_EQ (argbAt (image, 10, 16), UpDownButtons::idleColour);
    EXPECT_EQ (argbAt (image, 9, 25), UpDownButtons::idleColour);
    EXPECT_EQ (image.getPixelAt (10, 28).getAlpha(), 0);

    window.press (10, 22);
    image = TestWindow::snapshot (buttons);
    EXPECT_EQ (argbAt (image, 10, 20), UpDownButtons::pressedColour);
    EXPECT_EQ (argbAt (image, 10, 10), UpDownButtons::idleColour);
    window.release (10, 22);
    EXPECT_EQ (argbAt (TestWindow::snapshot (buttons), 10, 20), UpDownButtons::idleColour);
    // The down count is checked only after the release.
    EXPECT_EQ (downs, 1);

    window.click (10, 8);
    window.click (10, 8);
    EXPECT_EQ (ups, 2);
    EXPECT_EQ (downs, 1);
}

// Three 30-wide cells read Mute, Solo and Rec, and a fourth index gives empty text; all three are
// clicked lit, then the mouse rests over Solo so it is drawn hovered.
TEST (ContiguousButton, MuteSoloRecCells)
{
    MuteSoloRecButtons buttons;
    buttons.setSize (90, 20);
    TestWindow window (buttons);

    window.move (75, 10);
    EXPECT_EQ (buttons.getTooltip(), "Rec");
    EXPECT_EQ (buttons.getCellText (0, 0), "Mute");
    EXPECT_EQ (buttons.getCellText (1, 0), "Solo");
    EXPECT_EQ (buttons.getCellText (3, 0), "");

    window.click (15, 10);
    window.click (45, 10);
    window.click (75, 10);
    window.move (45, 10);
    EXPECT_EQ (buttons.getCellState (0, 0), 1);
    EXPECT_EQ (buttons.getCellState (2, 0), 1);

    auto image = TestWindow::snapshot (buttons);
    EXPECT_EQ (argbAt (image, 5, 10), MuteSoloRecButtons::muteColour);
    EXPECT_EQ (argbAt (image, 35, 4), 0xffeec14fu);   // lit solo, hovered: brighter by 0.1
    EXPECT_EQ (argbAt (image, 65, 10), MuteSoloRecButtons::recordColour);

    window.leave();
    image = TestWindow::snapshot (buttons);
    // Once the mouse leaves, the lit solo cell shows soloColour itself.
    EXPECT_EQ (argbAt (image, 35, 4), MuteSoloRecButtons::soloColour);

    // unlit: the button colour the component finds
    buttons.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff102030));
    // An unlit cell takes the buttonColourId set on the component.
    buttons.setCellState (1, 0, 0, false);
    EXPECT_EQ (argbAt (TestWindow::snapshot (buttons), 35, 4), 0xff102030u);
}

// Cell 0 starts selected; each cell is 50 wide, so disabled cell 2 spans x 100 to 149, draws
// nothing, and a click there leaves the selection at 1 and the change count at 1.
TEST (ContiguousButton, TextRadioRow)
{
    TrevantDefaultLaF laf;
    ContiguousTextRadioButton row (3, { "Pattern", "Song", "Off" }, 5.0f);
    row.setLookAndFeel (&laf);
    row.setColour (juce::TextButton::buttonOnColourId, juce::Colours::red);   // the look-and-feel's colours hold
    row.setSize (150, 24);
    row.setCellEnabled (2, false);
    int changes = 0;
    row.onStateChange = [&] (int, int, int) { ++changes; };
    TestWindow window (row);

    EXPECT_EQ (row.getCellState (0, 0), 1);
    auto image = TestWindow::snapshot (row);
    EXPECT_EQ (argbAt (image, 3, 3), 0xff525252u);
    EXPECT_EQ (image.getPixelAt (53, 3).getAlpha(), 0);   // unlit: 0x00333333
    bool whiteText = false;
    for (int x = 0; x < 50; ++x)
        for (int y = 0; y < 24; ++y)
            whiteText = whiteText || argbAt (image, x, y) == 0xffffffffu;
    EXPECT_TRUE (whiteText);
    for (int x = 101; x < 150; ++x)   // a disabled cell is not drawn
        for (int y = 0; y < 24; ++y)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;

    window.click (75, 12);
    EXPECT_EQ (row.getSelectedIndex(), 1);
    window.click (125, 12);
    EXPECT_EQ (row.getSelectedIndex(), 1);
    EXPECT_EQ (changes, 1);
    row.setLookAndFeel (nullptr);
}

// Two 40 x 40 cells. The pixels show the colour list's order: unlit background, lit background,
// unlit icon, lit icon. The square, scaled 2x from (5, 5), covers 5 to 25 within each cell.
TEST (ContiguousButton, SvgRadioRow)
{
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    juce::MemoryOutputStream data;
    square.writePathToStream (data);

    const SVGIconSpec icon { data.getData(), (int) data.getDataSize(), 2.0f, 5.0f, 5.0f };
    ContiguousSVGRadioButton row (2, { icon, icon }, 0.0f,
                                  { juce::Colour (0xff000010), juce::Colour (0xff000020), juce::Colour (0xff00ff00),
                                    juce::Colour (0xffffffff) });
    row.setSize (80, 40);
    TestWindow window (row);

    auto image = TestWindow::snapshot (row);
    EXPECT_EQ (argbAt (image, 15, 15), 0xffffffffu);   // lit cell: icon at 2x from (5, 5)
    EXPECT_EQ (argbAt (image, 35, 35), 0xff000020u);
    EXPECT_EQ (argbAt (image, 2, 2), 0xff000020u);
    EXPECT_EQ (argbAt (image, 55, 15), 0xff00ff00u);
    EXPECT_EQ (argbAt (image, 75, 35), 0xff000010u);
    EXPECT_EQ (argbAt (image, 44, 30), 0xff000010u);

    // Clicking cell 1 selects it, swapping the icon colours of the two cells.
    window.click (60, 20);
    image = TestWindow::snapshot (row);
    EXPECT_EQ (argbAt (image, 55, 15), 0xffffffffu);
    EXPECT_EQ (argbAt (image, 15, 15), 0xff00ff00u);
}

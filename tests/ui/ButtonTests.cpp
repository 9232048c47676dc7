/*
 * Checks the project's button widgets by painting them and driving them with mouse events through
 * TestWindow. SvgFixture makes TrevantDefaultLaF the default look-and-feel for each test and
 * builds 40 x 40 SVGButtons whose icon is a serialised square path. FillRecorder sits under a
 * Graphics context and logs each rectangle fill with its colour, so a fully transparent fill,
 * which a pixel snapshot cannot show, is still seen. The other tests check the order of click and
 * hover reports, the mouse-state text button, and the split layout and arrow of the button with a
 * menu part.
 */
#include "support/TestWindow.h"
#include "ui/TrevantDefaultLaF.h"
#include "ui/widgets/SVGButton.h"
#include "ui/widgets/TextButtons.h"

#include <gtest/gtest.h>

namespace
{
// Writes a 10 x 10 rectangle in JUCE's binary path format; these bytes are the icon data each
// SVGButton gets.
juce::MemoryBlock squareIcon()
{
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    juce::MemoryOutputStream data;
    square.writePathToStream (data);
    return data.getMemoryBlock();
}

// Paints like the software renderer and notes every rectangle fill with its colour, so that a
// fill of a fully transparent colour can be seen.
struct FillRecorder : juce::LowLevelGraphicsSoftwareRenderer
{
    using LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    // The colour is kept before the base call so that each later fillRect can be tagged with the
    // fill in force.
    void setFill (const juce::FillType& fill) override
    {
        current = fill.colour;
        LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }

    // Logged before painting, so a fill that changes no pixel, such as one with alpha 0, still
    // leaves an entry.
    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        fills.push_back ({ current.getARGB(), r });
        LowLevelGraphicsSoftwareRenderer::fillRect (r, replace);
    }

    juce::Colour current;
    std::vector<std::pair<juce::uint32, juce::Rectangle<int>>> fills;
};

struct SvgFixture : ::testing::Test
{
    // The destructor body runs before the laf member is destroyed, so the default never points at
    // a dead object.
    SvgFixture() { juce::LookAndFeel::setDefaultLookAndFeel (&laf); }
    ~SvgFixture() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    std::unique_ptr<SVGButton> make (juce::uint32 background, juce::uint32 border, juce::uint32 icon = 0xffffffff)
    {
        auto button = std::make_unique<SVGButton> ("Icon", icon_.getData(), (int) icon_.getSize(),
                                                   juce::Colour (background), juce::Colour (border),
                                                   juce::Colour (icon));
        button->setSize (40, 40);
        return button;
    }

    TrevantDefaultLaF laf;
    // Held by the fixture, so the bytes passed to each button stay alive for the whole test.
    juce::MemoryBlock icon_ = squareIcon();
    int paintedOver = 0;
};

// Both colours have alpha 0, yet only exact zero means no background: 0x00ffffff must still give a
// fill over the whole 40 x 40 bounds.
TEST_F (SvgFixture, BackgroundIsFilledUnlessExactlyZero)
{
    for (juce::uint32 background : { 0x00000000u, 0x00ffffffu })
    {
        auto button = make (background, 0);
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        FillRecorder recorder (image);
        {
            juce::Graphics g (recorder);
            button->paintEntireComponent (g, true);
        }

        const bool filled = std::any_of (recorder.fills.begin(), recorder.fills.end(), [&] (auto& fill)
                                         { return fill.first == background && fill.second == button->getLocalBounds(); });
        EXPECT_EQ (filled, background != 0) << std::hex << background;
    }
}

// The clear corner (1, 1) and edge point (2, 20), with icon colour at (5, 5) and (20, 20), show
// the square inset from the button's edge.
TEST_F (SvgFixture, ColoursIconAndBorder)
{
    auto plain = make (0, 0, 0xff00ff00);
    TestWindow window (*plain);
    auto image = TestWindow::snapshot (*plain);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);   // neither background nor border
    EXPECT_EQ (image.getPixelAt (20, 20).getARGB(), 0xff00ff00u);   // the icon, fitted into 32 x 32
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0xff00ff00u);
    EXPECT_EQ (image.getPixelAt (2, 20).getAlpha(), 0);

    plain->setToggleState (true, juce::sendNotification);
    image = TestWindow::snapshot (*plain);
    EXPECT_EQ (image.getPixelAt (20, 20).getARGB(), SVGButton::toggledOnIconColour);

    // The border holds the outermost pixels (0, 0) and (39, 39), and the background shows just
    // inside at (2, 2).
    auto framed = make (0xff102030, 0xffff0000);
    TestWindow window2 (*framed);
    image = TestWindow::snapshot (*framed);
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xffff0000u);
    EXPECT_EQ (image.getPixelAt (39, 39).getARGB(), 0xffff0000u);
    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), 0xff102030u);
}

// With a transparent background the hover and press overlays are the only paint at (2, 2); only
// alphas are compared.
TEST_F (SvgFixture, HoverAndPressContrastTheImageBackground)
{
    auto button = make (0, 0);
    TestWindow window (*button);

    window.move (2, 2);
    const auto hovered = TestWindow::snapshot (*button).getPixelAt (2, 2);
    window.press (2, 2);
    const auto down = TestWindow::snapshot (*button).getPixelAt (2, 2);
    window.release (2, 2);

    const auto transparent = juce::Colour (0x00000000);
    EXPECT_EQ (hovered.getAlpha(), transparent.contrasting (0.05f).getAlpha());
    EXPECT_EQ (down.getAlpha(), transparent.contrasting (0.2f).getAlpha());
    EXPECT_GT (down.getAlpha(), hovered.getAlpha());
}

// The expected order has the toggle already flipped when onClickWithModifiers runs, and that call
// before onClick.
TEST_F (SvgFixture, CtrlClickReportsItsModifiersBeforeOnClick)
{
    auto button = make (0, 0);
    button->setClickingTogglesState (true);
    std::vector<juce::String> calls;
    button->onClickWithModifiers = [&] (const juce::ModifierKeys& mods)
    { calls.push_back (juce::String ("modifiers ctrl=") + (mods.isCtrlDown() ? "1" : "0") + " on="
                       + (button->getToggleState() ? "1" : "0")); };
    button->onClick = [&] { calls.push_back ("click"); };
    button->onMouseEnterExit = [&] (bool entered) { calls.push_back (entered ? "enter" : "exit"); };
    paintedOver = 0;
    button->onPaintOver = [this] (juce::Graphics&, bool, bool) { ++paintedOver; };
    TestWindow window (*button);
    calls.clear();

    window.click ({ 20.0f, 20.0f }, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    window.leave();
    EXPECT_EQ (calls, (std::vector<juce::String> { "enter", "modifiers ctrl=1 on=1", "click", "exit" }));

    // A snapshot repaints the button, which must run the onPaintOver hook.
    TestWindow::snapshot (*button);
    EXPECT_GT (paintedOver, 0);
}

// onClick fires on the press, with the toggle already on and before onMouseDown; onMouseUp is
// still reported after a drag off the 40-wide button.
TEST (TextButtonWithMouseState, ClicksOnPressAndReportsTheRelease)
{
    TextButtonWithMouseState button ("C", "Root C");
    EXPECT_EQ (button.getButtonText(), "C");
    EXPECT_EQ (button.getTooltip(), "Root C");
    button.setClickingTogglesState (true);
    button.setSize (40, 20);

    juce::Component box;
    box.setSize (120, 20);
    box.addAndMakeVisible (button);
    TestWindow window (box);

    std::vector<juce::String> calls;
    button.onClick = [&] { calls.push_back (juce::String ("click on=") + (button.getToggleState() ? "1" : "0")); };
    button.onMouseDown = [&] { calls.push_back ("down"); };
    button.onMouseUp = [&] { calls.push_back ("up"); };

    window.press (20, 10);
    EXPECT_EQ (calls, (std::vector<juce::String> { "click on=1", "down" }));
    window.drag ({ 100.0f, 10.0f });
    window.release (100, 10);   // over another place: still reported
    EXPECT_EQ (calls, (std::vector<juce::String> { "click on=1", "down", "up" }));
    EXPECT_TRUE (button.getToggleState());
}

// At width 100 the main part takes 86 pixels and the menu part the last 14.
TEST (TextButtonWithMenu, LayoutAndArrow)
{
    TrevantDefaultLaF laf;
    TextButtonWithMenu button ("Put Sequence", "Put Sequence");
    button.setLookAndFeel (&laf);
    button.setSize (100, 24);
    EXPECT_EQ (button.mainButton.getBounds(), juce::Rectangle<int> (0, 0, 86, 24));
    EXPECT_EQ (button.menuButton.getBounds(), juce::Rectangle<int> (86, 0, 14, 24));
    EXPECT_EQ (button.menuButton.getName(), "DuplicateButton");
    EXPECT_EQ (button.mainButton.getButtonText(), "Put Sequence");
    EXPECT_EQ (button.mainButton.getTooltip(), "Put Sequence");
    EXPECT_EQ (button.getChildComponent (0), &button.mainButton);

    int mains = 0, menus = 0;
    button.mainButton.onClick = [&] { ++mains; };
    button.menuButton.onClick = [&] { ++menus; };
    TestWindow window (button);
    window.click (40, 12);
    window.click (93, 12);
    EXPECT_EQ (mains, 1);
    EXPECT_EQ (menus, 1);

    // the arrow: a filled triangle pointing down around the centre, r = 0.2 x 14
    button.menuButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffff0000));
    window.leave();
    const auto image = TestWindow::snapshot (button.menuButton);
    // With r = 2.8 the centre (7, 12) is filled while (7, 8) and (7, 16), four pixels away, are
    // clear.
    EXPECT_EQ (image.getPixelAt (7, 12).getARGB(), 0xffff0000u);
    EXPECT_EQ (image.getPixelAt (7, 8).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (7, 16).getAlpha(), 0);
    button.setLookAndFeel (nullptr);
}
}

/*
 * Checks TrevantDefaultLaF and RadioButtonLookAndFeel through their colour table, their static
 * layout numbers and the pixels of snapshots of buttons they draw. Most tests give a button its
 * look-and-feel and show it in a TestWindow, so that mouse moves and presses change its state.
 * They then snapshot it and compare single pixels, or scan for the first pixel of text. Tests that
 * attach a look-and-feel detach it before that look-and-feel, declared earlier, is destroyed.
 */
#include "support/TestWindow.h"
#include "ui/RadioButtonLookAndFeel.h"
#include "ui/TrevantDefaultLaF.h"

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
// A text button drawn by its own look-and-feel in a real window.
struct ButtonInWindow
{
    // Only sets the look-and-feel and the size. The caller keeps the look-and-feel alive longer,
    // and a TestWindow puts the button on screen.
    explicit ButtonInWindow (juce::LookAndFeel& lookAndFeel, int width = 80, int height = 24)
    {
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (width, height);
    }
    // Detaches before the button member is destroyed, so the button keeps no pointer to the
    // caller's look-and-feel.
    ~ButtonInWindow() { button.setLookAndFeel (nullptr); }

    juce::TextButton button;
};
}

TEST (LookAndFeel, ColourTable)
{
    TrevantDefaultLaF laf;
    using namespace juce;

    // Each pair is a component colour id and the ARGB value findColour must return for it. A zero
    // alpha byte makes an entry invisible, as with the idle text button below.
    const std::pair<int, uint32> colours[] = {
        { TextButton::buttonColourId, 0x00333333 },          { TextButton::buttonOnColourId, 0xff525252 },
        { ComboBox::buttonColourId, 0xff333333 },            { ComboBox::backgroundColourId, 0xff333333 },
        { ComboBox::outlineColourId, 0x00000000 },           { PopupMenu::backgroundColourId, 0xff333333 },
        { TextEditor::backgroundColourId, 0xff333333 },      { TextEditor::outlineColourId, 0x00000000 },
        { ListBox::backgroundColourId, 0xff333333 },         { Slider::textBoxOutlineColourId, 0x00000000 },
        { Slider::trackColourId, 0xff525252 },               { Slider::backgroundColourId, 0xff525252 },
        { Slider::thumbColourId, 0xffffffff },               { TreeView::backgroundColourId, 0xff333333 },
        { TreeView::selectedItemBackgroundColourId, 0xff525252 }, { ColourSelector::backgroundColourId, 0xff1f1f1f },
        { AlertWindow::backgroundColourId, 0xff1f1f1f },
        { DirectoryContentsDisplayComponent::highlightColourId, 0xff60787f },
        { DirectoryContentsDisplayComponent::highlightedTextColourId, 0xffffffff },
        // not in the table: the framework's dark value, which the standalone window takes
        { ResizableWindow::backgroundColourId, 0xff323e44 },
    };

    for (auto& [id, argb] : colours)
        EXPECT_EQ (laf.findColour (id).getARGB(), argb) << std::hex << id;

    // The scheme sets only the two background entries; defaultText is compared with the dark
    // scheme as one sample of the rest.
    const auto& scheme = laf.getCurrentColourScheme();
    EXPECT_EQ (scheme.getUIColour (LookAndFeel_V4::ColourScheme::widgetBackground).getARGB(), 0xff1f1f1fu);
    EXPECT_EQ (scheme.getUIColour (LookAndFeel_V4::ColourScheme::windowBackground).getARGB(), 0xff1f1f1fu);
    // the rest of the scheme is the framework's dark one
    EXPECT_EQ (scheme.getUIColour (LookAndFeel_V4::ColourScheme::defaultText),
               LookAndFeel_V4::getDarkColourScheme().getUIColour (LookAndFeel_V4::ColourScheme::defaultText));
}

TEST (LookAndFeel, IdleTextButtonIsFullyTransparent)
{
    TrevantDefaultLaF laf;
    ButtonInWindow b (laf);
    TestWindow window (b.button);

    // Every pixel must have zero alpha, in line with the transparent buttonColourId entry in the
    // table.
    const auto image = TestWindow::snapshot (b.button);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

TEST (LookAndFeel, ToggledOnTextButtonIsGreyWhetherHoveredOrPressed)
{
    TrevantDefaultLaF laf;
    ButtonInWindow b (laf);
    // The red and blue colours set on the button itself must not show: the toggled-on fill stays
    // the same grey at the centre in the normal, hovered and pressed states.
    b.button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::red);
    b.button.setColour (juce::TextButton::buttonColourId, juce::Colours::blue);
    b.button.setToggleState (true, juce::dontSendNotification);
    TestWindow window (b.button);

    EXPECT_EQ (argbAt (TestWindow::snapshot (b.button), 40, 12), 0xff808080u);

    window.move (40, 12);
    // The state is asserted first, so a wrong colour is not blamed on an event that never reached
    // the button.
    ASSERT_EQ (b.button.getState(), juce::Button::buttonOver);
    EXPECT_EQ (argbAt (TestWindow::snapshot (b.button), 40, 12), 0xff808080u);

    window.press (40, 12);
    ASSERT_EQ (b.button.getState(), juce::Button::buttonDown);
    EXPECT_EQ (argbAt (TestWindow::snapshot (b.button), 40, 12), 0xff808080u);
    window.release (40, 12);
}

TEST (LookAndFeel, UntoggledButtonContrastsWhenHoveredAndPressed)
{
    TrevantDefaultLaF laf;
    ButtonInWindow b (laf);
    b.button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff404040));
    TestWindow window (b.button);

    const auto idle = TestWindow::snapshot (b.button).getPixelAt (40, 12);
    window.move (40, 12);
    const auto hovered = TestWindow::snapshot (b.button).getPixelAt (40, 12);
    window.press (40, 12);
    const auto down = TestWindow::snapshot (b.button).getPixelAt (40, 12);
    window.release (40, 12);

    // The untoggled fill is the button colour with its saturation times 0.9, shifted by
    // contrasting: 0.05 when hovered, 0.2 when pressed.
    const auto base = juce::Colour (0xff404040).withMultipliedSaturation (0.9f);
    EXPECT_EQ (idle, base);
    EXPECT_EQ (hovered, base.contrasting (0.05f));
    EXPECT_EQ (down, base.contrasting (0.2f));
}

TEST (LookAndFeel, ButtonConnectedOnTheLeftHasSquareLeftCorners)
{
    TrevantDefaultLaF laf;
    ButtonInWindow b (laf, 40, 20);
    b.button.setToggleState (true, juce::dontSendNotification);   // opaque grey fill
    b.button.setConnectedEdges (juce::Button::ConnectedOnLeft);
    TestWindow window (b.button);

    const auto image = TestWindow::snapshot (b.button);
    // Indices of the last column and row, for the right and bottom corners.
    const int right = image.getWidth() - 1, bottom = image.getHeight() - 1;

    // a square corner covers a quarter of its corner pixel (the fill starts half a pixel in);
    // a rounded one covers less
    EXPECT_NEAR (image.getPixelAt (0, 0).getAlpha(), 64, 2);
    EXPECT_NEAR (image.getPixelAt (0, bottom).getAlpha(), 64, 2);
    EXPECT_LT (image.getPixelAt (right, 0).getAlpha(), 50);
    EXPECT_LT (image.getPixelAt (right, bottom).getAlpha(), 50);

    // With no connected edges the left corners are rounded as well, while the centre keeps the
    // full grey.
    b.button.setConnectedEdges (0);
    const auto unconnected = TestWindow::snapshot (b.button);
    EXPECT_LT (unconnected.getPixelAt (0, 0).getAlpha(), 50);
    EXPECT_EQ (unconnected.getPixelAt (20, 10).getARGB(), 0xff808080u);
}

TEST (LookAndFeel, ImageButtonLabelHeight)
{
    TrevantDefaultLaF laf;
    // Rendered by snapshot alone at each size. No image is given, so the only bright pixels are
    // the white label on the black background.
    juce::DrawableButton button ("Label", juce::DrawableButton::ImageAboveTextLabel);
    button.setLookAndFeel (&laf);
    button.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0xff000000));
    button.setColour (juce::DrawableButton::textColourId, juce::Colour (0xffffffff));

    // 70 high: a 16-pixel label in the band just above the bottom edge
    button.setSize (60, 70);
    auto image = TestWindow::snapshot (button);
    int top = -1;
    // Scans rows from the top and stops at the first row that holds a pixel brighter than half.
    for (int y = 0; y < 70 && top < 0; ++y)
        for (int x = 0; x < 60; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
            {
                top = y;
                break;
            }
    // The text's first row must lie in the bottom 16 rows, with one row of slack: 70 - 16 - 1 =
    // 53.
    EXPECT_GE (top, 70 - 16 - 1);

    // 1 high: no room for text, only the background
    button.setSize (60, 1);
    image = TestWindow::snapshot (button);
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ (image.getPixelAt (x, 0).getARGB(), 0xff000000u);

    button.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, RadioToggleLayout)
{
    // The layout is static and depends only on the height. These numbers are checked exactly, and
    // the drawing test below takes its pixel positions from them.
    auto small = RadioButtonLookAndFeel::getToggleLayout (16);
    EXPECT_FLOAT_EQ (small.fontHeight, 12.0f);
    EXPECT_FLOAT_EQ (small.tickBox.getX(), 4.0f);
    EXPECT_FLOAT_EQ (small.tickBox.getY(), 1.4f);
    EXPECT_FLOAT_EQ (small.tickBox.getWidth(), 13.2f);
    EXPECT_EQ (small.textLeft, 23);

    auto large = RadioButtonLookAndFeel::getToggleLayout (40);
    EXPECT_FLOAT_EQ (large.fontHeight, 15.0f);
    EXPECT_FLOAT_EQ (large.tickBox.getWidth(), 16.5f);
    EXPECT_EQ (large.textLeft, 26);   // 16.5 rounds to even

    RadioButtonLookAndFeel laf;
    juce::TextButton button;
    // The text button font height follows the height passed in: 10 gives 8 and 30 gives 16.
    EXPECT_FLOAT_EQ (laf.getTextButtonFont (button, 10).getHeight(), 8.0f);
    EXPECT_FLOAT_EQ (laf.getTextButtonFont (button, 30).getHeight(), 16.0f);
}

TEST (LookAndFeel, RadioToggleIsACircleWithADotWhenTicked)
{
    RadioButtonLookAndFeel laf;
    for (int height : { 16, 40 })
    {
        juce::ToggleButton button ("Option");
        button.setLookAndFeel (&laf);
        // Distinct pure colours let each pixel be told apart: red for the dot, green (the disabled
        // tick colour) where the unticked circle is expected, and blue for the text.
        button.setColour (juce::ToggleButton::tickColourId, juce::Colour (0xffff0000));
        button.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff00ff00));
        button.setColour (juce::ToggleButton::textColourId, juce::Colour (0xff0000ff));
        button.setSize (120, height);
        TestWindow window (button);

        const auto box = RadioButtonLookAndFeel::getToggleLayout (height).tickBox;
        // The centre of the tick box rounded to whole pixels, where the dot shows once ticked.
        const auto centre = box.getCentre().toInt();

        auto image = TestWindow::snapshot (button);
        // Unticked, the centre is empty: the circle is only an outline.
        EXPECT_EQ (image.getPixelAt (centre.x, centre.y).getAlpha(), 0) << height;
        // the circle's left edge, half way down
        EXPECT_GT (image.getPixelAt ((int) box.getX(), centre.y).getGreen(), 60) << height;
        // its bounding box's corner stays empty (a circle, not a square)
        EXPECT_EQ (image.getPixelAt ((int) box.getX(), (int) box.getY()).getAlpha(), 0) << height;

        // Clicking the centre ticks the button, and the dot must then cover the centre in exactly
        // the tick colour.
        window.click ((float) centre.x, (float) centre.y);
        ASSERT_TRUE (button.getToggleState());
        image = TestWindow::snapshot (button);
        EXPECT_EQ (image.getPixelAt (centre.x, centre.y).getARGB(), 0xffff0000u) << height;

        // the text starts at its place right of the circle
        int firstTextX = -1;
        // Column by column from the left, finds the first pixel that is bluish and not reddish, so
        // the red dot is skipped.
        for (int x = 0; x < image.getWidth() && firstTextX < 0; ++x)
            for (int y = 0; y < height; ++y)
                if (image.getPixelAt (x, y).getBlue() > 60 && image.getPixelAt (x, y).getRed() < 60)
                {
                    firstTextX = x;
                    break;
                }
        // The text must start at textLeft, with up to 3 pixels of slack for where the first
        // glyph's ink begins.
        EXPECT_GE (firstTextX, RadioButtonLookAndFeel::getToggleLayout (height).textLeft) << height;
        EXPECT_LE (firstTextX, RadioButtonLookAndFeel::getToggleLayout (height).textLeft + 3) << height;

        button.setLookAndFeel (nullptr);
    }
}

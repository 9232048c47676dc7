/*
 * Tests the modifier editor controls. It covers the intensity knob's percent text, range and reset
 * gestures through the undo manager, how the ParamController look-and-feel paints knobs and lays
 * out sliders, the row layout of GroupComponentWithRows, the title/knob/value split of
 * RotarySliderTypeA, and the left-justified button look. Painting is checked by rendering into
 * images and sampling pixels at computed angles and radii, so these tests depend on the exact
 * geometry and colours the look-and-feel draws. EditorFixture supplies the document, the gain and
 * cycle modifiers, and a count of undo records.
 */
#include "EditorTestSupport.h"

#include "modifiers/editors/GainAndAccentEditors.h"
#include "modifiers/editors/controls/ButtonWithLeftJustification.h"
#include "modifiers/editors/controls/GroupComponentWithRows.h"
#include "modifiers/editors/controls/ParamController.h"
#include "modifiers/editors/controls/RotarySliderTypeA.h"

using namespace EditorTest;

namespace
{
using Controls = EditorFixture;

juce::Image paintKnob (juce::Slider& slider, int size)
{
    // The look-and-feel is called directly, without being attached to the slider. It draws into a
    // cleared ARGB image, so untouched pixels stay transparent, and it receives the slider's
    // current value mapped onto its range.
    ParamController lookAndFeel;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const auto rotary = slider.getRotaryParameters();
    lookAndFeel.drawRotarySlider (g, 0, 0, size, size, (float) slider.valueToProportionOfLength (slider.getValue()),
                                  rotary.startAngleRadians, rotary.endAngleRadians, slider);
    return image;
}

bool isScaleColour (juce::Colour c, juce::Colour scale)
{
    // Blue is not compared, and each of red and green may differ by up to 40, so anti-aliased
    // pixels near the scale colour still count.
    return c.getAlpha() > 200 && std::abs ((int) c.getRed() - (int) scale.getRed()) < 40
        && std::abs ((int) c.getGreen() - (int) scale.getGreen()) < 40;
}
}

TEST_F (Controls, TheIntensityKnobShowsSignedWholePercent)
{
    // A new editor is made for each case, so the knob picks up the intensity set on the modifier
    // beforehand.
    auto& gainModifier = modifier<GainVelocity> (gain);
    const std::pair<double, const char*> cases[] = {
        { 0.2, "+20 %" }, { -0.4, "-40 %" }, { 0.0, "0 %" }, { 1.0, "+100 %" }, { -1.0, "-100 %" },
    };

    for (auto& [intensity, text] : cases)
    {
        gainModifier.setIntensity (intensity);
        auto editor = makeEditor (gain);
        auto& knob = editor->getIntensityKnob().getSlider();
        // Intensity is stored as a fraction and shown as signed whole percent, so 0.2 becomes "+20
        // %" while zero has no sign.
        EXPECT_EQ (knob.getTextFromValue (knob.getValue()), text) << intensity;
    }

    // The range, step and default of the modifier, in percent.
    auto editor = makeEditor (gain);
    auto& knob = editor->getIntensityKnob().getSlider();
    EXPECT_EQ (knob.getMinimum(), -100.0);
    EXPECT_EQ (knob.getMaximum(), 100.0);
    EXPECT_EQ (knob.getInterval(), 1.0);
    EXPECT_EQ (knob.getDoubleClickReturnValue(), 0.0);

    // The sign follows the value before rounding; rounding takes halves to even.
    EXPECT_EQ (knob.getTextFromValue (0.3), "+0 %");
    // 0.3 rounded to 0 yet kept its plus sign. Here 2.5 goes to the even 2 and -3.5 to the even
    // -4.
    EXPECT_EQ (knob.getTextFromValue (2.5), "+2 %");
    EXPECT_EQ (knob.getTextFromValue (-3.5), "-4 %");

    auto cycleEditor = makeEditor (cycle);
    // The cycle editor's knob starts at 0 instead of -100.
    EXPECT_EQ (cycleEditor->getIntensityKnob().getSlider().getMinimum(), 0.0);
    EXPECT_EQ (cycleEditor->getIntensityKnob().getSlider().getMaximum(), 100.0);
}

TEST_F (Controls, ADoubleClickReturnsTheKnobToItsDefaultWithOneChangeAndOneUndoStep)
{
    modifier<GainVelocity> (gain).setIntensity (0.2);
    auto editor = makeEditor (gain);
    TestWindow window (*editor);
    // The recorder captures the modulator's change phases so the test can require exactly one
    // sequence of them for the gesture.
    PhaseRecorder recorder (modulatorAt (gain));
    const auto before = xmlOf (gain);

    window.doubleClick (centreIn (*editor, editor->getIntensityKnob().getSlider()));

    EXPECT_DOUBLE_EQ (modulatorAt (gain).getIntensity(), 0.0);
    EXPECT_EQ (editor->getIntensityKnob().getSlider().getTextFromValue (0.0), "0 %");
    // A double-click must give one change sequence and one undo record, not one per mouse event.
    EXPECT_EQ (recorder.phases, (std::vector<int> { 0, 3, 2 }));
    EXPECT_EQ (records(), 1);

    document.getActionManager().undo();
    EXPECT_EQ (xmlOf (gain), before);
    // Undo restores the XML and also moves the knob back to 20 percent.
    EXPECT_EQ (editor->getIntensityKnob().getSlider().getValue(), 20.0);   // the undo shows in the knob

    // Alt + click does the same.
    document.getActionManager().redo();
    // Redo reapplies the reset, then intensity is set directly to 0.5 so the alt-click has
    // something to reset.
    modifier<GainVelocity> (gain).setIntensity (0.5);
    modulatorAt (gain).notifyValueChanging();   // as undo does: the knob follows
    EXPECT_EQ (editor->getIntensityKnob().getSlider().getValue(), 50.0);
    {
        // Alt is held for the whole scope, so code that reads the current modifier keys, not only
        // the event's, also sees it.
        HeldKeys alt (juce::ModifierKeys::altModifier);
        window.click (centreIn (*editor, editor->getIntensityKnob().getSlider()), juce::ModifierKeys::altModifier);
    }
    EXPECT_DOUBLE_EQ (modulatorAt (gain).getIntensity(), 0.0);
    // The alt-click adds a second undo record.
    EXPECT_EQ (records(), 2);
}

TEST_F (Controls, AKnobShowsOneTickPerValueUpToSixteenValuesAndAnArcAbove)
{
    struct Case { double maximum; bool arc; };
    // Maxima 15 and 4 mean 16 and 5 values, drawn with ticks. Maxima 16 and 200 mean 17 and 201
    // values, drawn with an arc. Maximum 0 means a single value.
    const Case cases[] = { { 15.0, false }, { 16.0, true }, { 4.0, false }, { 200.0, true }, { 0.0, false } };

    for (auto& c : cases)
    {
        juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        slider.setRange (0.0, c.maximum, 1.0);
        slider.setValue (0.0);
        const int size = 200;
        const auto image = paintKnob (slider, size);
        const auto scale = ParamController::scaleColourFor (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
        const auto rotary = slider.getRotaryParameters();
        const juce::Point<float> centre (size / 2.0f, size / 2.0f);
        const float r = size / 2.0f;

        // n is the number of intervals between values, at least 1 so the angles stay finite for
        // maximum 0. onTick is the angle of value 1, and betweenTicks lies halfway between values
        // 1 and 2.
        const int n = juce::jmax (1, (int) c.maximum);
        const float span = rotary.endAngleRadians - rotary.startAngleRadians;
        const float onTick = rotary.startAngleRadians + span * 1.0f / (float) n;
        const float betweenTicks = rotary.startAngleRadians + span * 1.5f / (float) n;

        auto colourAt = [&] (float radius, float angle)
        {
            const auto p = centre.getPointOnCircumference (radius, angle).roundToInt();
            return image.getPixelAt (p.x, p.y);
        };

        EXPECT_EQ (ParamController::valueCountOf (slider), (int) c.maximum + 1);

        if (c.arc)
        {
            // With an arc, the scale colour fills the band at 0.8 r but is absent at 0.95 r, so no
            // tick reaches the outer ring.
            EXPECT_TRUE (isScaleColour (colourAt (0.8f * r, betweenTicks), scale)) << c.maximum;
            EXPECT_FALSE (isScaleColour (colourAt (0.95f * r, onTick), scale)) << c.maximum;
        }
        else if (c.maximum > 0.0)
        {
            // With ticks, the scale colour sits at 0.9 r on a tick and is absent at 0.8 r between
            // ticks.
            EXPECT_TRUE (isScaleColour (colourAt (0.9f * r, onTick), scale)) << c.maximum;
            EXPECT_FALSE (isScaleColour (colourAt (0.8f * r, betweenTicks), scale)) << c.maximum;
        }
        else
        {
            // One value: one tick at the start, no division by zero.
            EXPECT_TRUE (isScaleColour (colourAt (0.9f * r, rotary.startAngleRadians), scale));
        }

        // The pointer, in the thumb colour, from the centre towards the value.
        const auto pointer = colourAt (0.5f * r, rotary.startAngleRadians);
        // At value 0 the pointer lies along the start angle, so the pixel at half the radius there
        // must be exactly the thumb colour.
        EXPECT_EQ (pointer.getARGB(), slider.findColour (juce::Slider::thumbColourId).getARGB()) << c.maximum;
    }

    // The scale colour is derived from the outline colour; this pins one input and output pair.
    EXPECT_EQ (ParamController::scaleColourFor (juce::Colour (0xff333333)).getARGB(), 0xff6d6d6du);
}

TEST_F (Controls, AGroupStacksItsChildrenAsRowsUnderItsTitle)
{
    GroupComponentWithRows group ("group", "Title");
    juce::Component a, b, c;
    for (auto* child : { &a, &b, &c })
        group.addAndMakeVisible (child);

    group.setSize (140, 120);
    // In a 140 x 120 group, a 10 px side margin leaves rows 120 px wide and 27 px high. They start
    // 21 px down, below the title, and are placed 29 and 30 px apart.
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (10, 21, 120, 27));
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (10, 50, 120, 27));
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (10, 80, 120, 27));

    // Too small: rows shrink to nothing, never negative.
    group.setSize (10, 15);
    // At 10 x 15 the margins leave no room, so widths and heights must stop at 0.
    for (auto* child : { &a, &b, &c })
    {
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_EQ (child->getHeight(), 0);
    }

    GroupComponentWithRows empty;
    // A group with no children must get through a resize.
    empty.setSize (100, 100);   // nothing to lay out
}

TEST_F (Controls, TheTitledKnobSplitsItsHeightBetweenTitleKnobAndValue)
{
    RotarySliderTypeA knob ("Intensity");
    knob.setSize (200, 150);
    // Inside a 4 px margin the 200 x 150 knob has 192 x 142. The title takes 35 px, a quarter
    // rounded down, and the slider takes the remaining 107, with its 35 px value box inside those
    // 107.
    EXPECT_EQ (knob.getTitleLabel().getBounds(), juce::Rectangle<int> (4, 4, 192, 35));
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (4, 39, 192, 107));
    EXPECT_EQ (knob.getSlider().getTextBoxWidth(), 192);
    EXPECT_EQ (knob.getSlider().getTextBoxHeight(), 35);
    EXPECT_EQ (knob.getTitleLabel().getText(), "Intensity");

    // The first and third values set the title's and value box's shares of the 100 px inside the
    // margins: 0.5 x 100 = 50 and 0.1 x 100 = 10.
    RotarySliderTypeA other ("Mix", { 0.5f, 0.0f, 0.1f });
    other.setSize (108, 108);
    EXPECT_EQ (other.getTitleLabel().getHeight(), 50);
    EXPECT_EQ (other.getSlider().getTextBoxHeight(), 10);

    RotarySliderTypeA ignored ("Mix", { 0.5f, 0.1f });   // not three values: the defaults
    ignored.setSize (108, 108);
    // The defaults give the title a quarter of 100 px, which is 25.
    EXPECT_EQ (ignored.getTitleLabel().getHeight(), 25);

    // Resizing keeps the value box editable.
    knob.setSize (180, 140);
    // Resizing reapplies the text box style, which must keep the box editable.
    knob.setSize (200, 150);
    EXPECT_TRUE (knob.getSlider().isTextBoxEditable());

    knob.setSize (3, 3);   // smaller than the margins
    // 3 - 8 px of margin would be negative, so the width stops at 0.
    EXPECT_EQ (knob.getSlider().getWidth(), 0);

    // The owner's formatter and parser replace the text conversions; hover is reported.
    auto& slider = knob.getSlider();
    slider.setRange (0.0, 100.0, 1.0);
    // The formatter and parser are inverses here: 25 formats as "75:25", and "70:30" parses back
    // to 100 - 70 = 30.
    slider.valueFormatter = [] (double v) { return juce::String (100 - (int) v) + ":" + juce::String ((int) v); };
    slider.valueParser = [] (const juce::String& t) { return 100.0 - t.upToFirstOccurrenceOf (":", false, false).getDoubleValue(); };
    EXPECT_EQ (slider.getTextFromValue (25.0), "75:25");
    EXPECT_EQ (slider.getValueFromText ("70:30"), 30.0);

    std::vector<bool> hovers;
    // onHoverChanged reports true on entering and false on leaving.
    knob.onHoverChanged = [&hovers] (bool entered) { hovers.push_back (entered); };
    knob.setSize (200, 150);
    TestWindow window (knob);
    hovers.clear();   // the mouse may have been over the new window when it opened
    window.move (centreIn (knob, slider));
    window.leave();
    EXPECT_EQ (hovers, (std::vector<bool> { true, false }));
}

TEST_F (Controls, SliderLayoutKeepsTheTextBoxAtItsSize)
{
    ParamController lookAndFeel;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 20);
    slider.setSize (60, 20);   // the framework would keep 30 px for the track and shrink the box
    auto layout = lookAndFeel.getSliderLayout (slider);
    // The 50 px box is kept and the track gets what remains, 60 - 50 = 10 px, less a 10 px thumb
    // inset, leaving 0.
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (10, 0, 50, 20));
    EXPECT_EQ (layout.sliderBounds.getWidth(), 0);

    slider.setSize (180, 20);
    layout = lookAndFeel.getSliderLayout (slider);
    // At 180 px the box sits at 180 - 50 = 130. The track spans 10 to 120: the 130 px left of the
    // box less 10 px at each end.
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (130, 0, 50, 20));
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (10, 0, 110, 20));   // less the thumb radius

    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 192, 35);
    knob.setSize (192, 107);
    layout = lookAndFeel.getSliderLayout (knob);
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (0, 72, 192, 35));
    // With the box below, the knob keeps the full 35 px box and draws in the remaining 107 - 35 =
    // 72 px.
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 192, 72));

    juce::Slider bar (juce::Slider::LinearBar, juce::Slider::TextBoxLeft);
    bar.setSize (100, 20);
    layout = lookAndFeel.getSliderLayout (bar);
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (0, 0, 100, 20));
    // A linear bar is drawn under its own text, so the box covers the whole slider and the bar is
    // inset by 1 px on every side.
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (1, 1, 98, 18));

    std::unique_ptr<juce::Label> box (lookAndFeel.createSliderTextBox (slider));
    // The value box label uses a 15 px font.
    EXPECT_EQ (box->getFont().getHeight(), 15.0f);
}

TEST_F (Controls, LeftJustifiedButtonsStartTheirTextAtTheLeft)
{
    ButtonWithLeftJustification leftLook;
    // The default look serves as the centred reference.
    TrevantDefaultLaF centredLook;

    auto firstTextColumn = [] (juce::LookAndFeel& look)
    {
        juce::TextButton button ("Velocity");
        button.setLookAndFeel (&look);
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button.setSize (380, 22);
        const auto image = TestWindow::snapshot (button);
        // The look-and-feel is detached before the local look objects go out of scope.
        button.setLookAndFeel (nullptr);

        // Columns are scanned from the left, so the first bright pixel found marks the left edge
        // of the text.
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                    return x;
        return -1;
    };

    const int left = firstTextColumn (leftLook);
    // Left-justified text starts within a few pixels of the edge, while centred text in a 380 px
    // button starts past 100.
    EXPECT_GE (left, 2);
    EXPECT_LE (left, 12);
    EXPECT_GT (firstTextColumn (centredLook), 100);
}

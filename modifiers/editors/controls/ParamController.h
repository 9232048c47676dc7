#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the modifier editors' knobs and sliders. A knob is a static scale (one tick per
// value up to 16 values, an arc above that) with a moving pointer; a linear slider is a thin track
// with a small bar as its thumb. Text boxes get a 15 px font and no outline, and keep the size
// asked for however small the slider is.
class ParamController : public juce::LookAndFeel_V4
{
public:
    // Up to this many values a knob shows one tick per value.
    static constexpr int maxTickCount = 16;

    ParamController() = default;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    // The scale's colour: the outline colour lightened to 255 - (255 - c) x 5/7 per channel.
    static juce::Colour scaleColourFor (juce::Colour outline);

    // Number of values of a knob's range: (max - min) / interval, rounded, plus one; 0 when the
    // range or interval is unusable.
    static int valueCountOf (const juce::Slider&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamController)
};

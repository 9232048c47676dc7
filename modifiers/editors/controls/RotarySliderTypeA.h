#pragma once

#include "modifiers/editors/controls/ParamController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <vector>

// A knob with its title above it and its value in a text box below, drawn by ParamController.
// The title takes a quarter of the inner height and the text box a quarter of the rest, unless
// the owner gives other shares.
class RotarySliderTypeA : public juce::Component
{
public:
    // The knob itself: the title's slider, with optional text conversions of its own.
    class InnerRotarySlider : public juce::Slider
    {
    public:
        explicit InnerRotarySlider (RotarySliderTypeA& owner);

        // When set, the whole text of a value (no suffix is added).
        std::function<juce::String (double)> valueFormatter;
        // When set, reads a typed text.
        std::function<double (const juce::String&)> valueParser;

        juce::String getTextFromValue (double value) override;
        double getValueFromText (const juce::String& text) override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

    private:
        RotarySliderTypeA& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InnerRotarySlider)
    };

    // Margins around the content, top, left, bottom, right.
    using Margins = juce::BorderSize<int>;

    static constexpr float defaultTitleProportion = 0.25f;
    static constexpr float defaultTextBoxProportion = 0.25f;

    // proportions: three values give the title share (first) and the text box share (third);
    // any other list keeps the defaults.
    explicit RotarySliderTypeA (const juce::String& title, std::initializer_list<float> proportions = {},
                                Margins outerMargin = Margins (2), Margins innerMargin = Margins (2));
    ~RotarySliderTypeA() override;

    virtual InnerRotarySlider& getSlider() noexcept { return slider; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }

    // Told when the mouse enters (true) or leaves (false) the knob.
    std::function<void (bool entered)> onHoverChanged;

    void resized() override;

private:
    juce::Label titleLabel;
    InnerRotarySlider slider;
    ParamController knobLookAndFeel;
    float titleProportion = defaultTitleProportion;
    float textBoxProportion = defaultTextBoxProportion;
    Margins outerMargin, innerMargin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotarySliderTypeA)
};

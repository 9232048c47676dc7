#pragma once

#include "ui/TrevantDefaultLaF.h"

// Draws toggle buttons as radio buttons (a circle, with a dot when ticked), for dialogs whose
// options exclude each other. The owner sets it on those buttons and keeps it alive while they
// refer to it.
class RadioButtonLookAndFeel : public TrevantDefaultLaF
{
public:
    RadioButtonLookAndFeel() = default;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Geometry of a toggle button of the given height, shared by the drawing and its tests.
    struct ToggleLayout
    {
        float fontHeight;
        juce::Rectangle<float> tickBox;
        int textLeft;
    };
    static ToggleLayout getToggleLayout (int buttonHeight);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadioButtonLookAndFeel)
};

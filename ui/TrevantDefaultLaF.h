#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's look-and-feel: the framework's dark scheme with the program's greys, text
// buttons with almost square corners and one fixed grey when toggled on, and image buttons whose
// background reacts to hover and press. Every other look-and-feel of the program derives from it.
class TrevantDefaultLaF : public juce::LookAndFeel_V4
{
public:
    // A toggled-on text button is always drawn in this grey, whatever colour its owner set.
    static constexpr juce::uint32 toggledOnButtonColour = 0xff808080;

    TrevantDefaultLaF();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Background and label of image buttons; the framework's image button places the image.
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrevantDefaultLaF)
};

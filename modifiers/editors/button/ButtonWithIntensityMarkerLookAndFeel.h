#pragma once

#include "ui/TrevantDefaultLaF.h"

#include <vector>

// The look of a modifier's button: a power symbol in the left square (turquoise while the
// modifier runs, grey while bypassed), one bar per modifier value right of it (blue for a
// positive value, dark red for a negative one, as long as its share of the range) and the name
// centred over the rest.
class ButtonWithIntensityMarkerLookAndFeel : public TrevantDefaultLaF
{
public:
    static constexpr juce::uint32 positiveBarColour = 0xff1e90ff;
    static constexpr juce::uint32 negativeBarColour = 0xff800000;
    static constexpr juce::uint32 activeLedColour = 0xff40e0d0;
    static constexpr juce::uint32 bypassedLedColour = 0xff6d6d6d;   // 0xff333333 lightened by 2/7

    ButtonWithIntensityMarkerLookAndFeel() = default;

    // One bar per value, each in -1..1.
    std::vector<double> markers;
    bool bypassed = false;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonWithIntensityMarkerLookAndFeel)
};

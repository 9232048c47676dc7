#pragma once

#include "ui/widgets/MouseEnterExitCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

// An icon button drawn from a path in the framework's path stream format
// (juce::Path::writePathToStream), fitted into the button less a 4-pixel edge indent, with
// optional background and border colours. Toggled on, the icon is blue. As a tool bar's button,
// a click leaves the keys where they are (Tab can still bring them here).
class SVGButton : public juce::DrawableButton, public MouseEnterExitCallback
{
public:
    static constexpr juce::uint32 toggledOnIconColour = 0xff00afff;

    SVGButton (const juce::String& name, const void* pathData, int pathDataSize, juce::Colour backgroundColour,
               juce::Colour borderColour, juce::Colour iconColour);

    // Filled behind the icon unless exactly 0x00000000.
    juce::Colour backgroundColour;
    // A 1-pixel frame unless exactly 0x00000000.
    juce::Colour borderColour;
    // The icon's fill in its normal image.
    juce::Colour iconColour;

    // Extra drawing over the background and border (the icon still comes above it).
    std::function<void (juce::Graphics&, bool highlighted, bool down)> onPaintOver;
    // A click with the click's modifier keys; runs before the button's listeners and onClick,
    // after a toggling click has flipped the state.
    std::function<void (const juce::ModifierKeys&)> onClickWithModifiers;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void clicked (const juce::ModifierKeys& modifiers) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGButton)
};

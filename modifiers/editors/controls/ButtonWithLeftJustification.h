#pragma once

#include "ui/TrevantDefaultLaF.h"

// The program's look with a text button's text drawn from its left edge (section headers).
class ButtonWithLeftJustification : public TrevantDefaultLaF
{
public:
    ButtonWithLeftJustification() = default;

    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonWithLeftJustification)
};

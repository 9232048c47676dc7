#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The content of the "Select track color" dialog. The main component keeps one and lends it to
// every colour dialog.
class ColorPicker : public juce::Component
{
public:
    ColorPicker();
    ~ColorPicker() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorPicker)
};

#pragma once

#include "ui/TrevantDefaultLaF.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

// The content of the "Select track color" dialog: the colour space of a colour selector (no
// alpha, sliders or preview) and "OK". The main component keeps one and lends it to every
// colour dialog; whoever opens the dialog sets what "OK" does.
class ColorPicker : public juce::Component
{
public:
    ColorPicker();
    ~ColorPicker() override;

    void resized() override;

    juce::ColourSelector selector { juce::ColourSelector::showColourspace };
    juce::TextButton okButton { "OK" };
    std::function<void()> okCallback;

private:
    TrevantDefaultLaF ownLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorPicker)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DurationPattern;

// The generator's note lengths as bars side by side, one sixteenth of the width per step.
// Read-only: the arrows of the generator panel choose a preset.
class DurationPatternView : public juce::Component
{
public:
    explicit DurationPatternView (DurationPattern& pattern);

    void paint (juce::Graphics& g) override;

private:
    DurationPattern& pattern;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DurationPatternView)
};

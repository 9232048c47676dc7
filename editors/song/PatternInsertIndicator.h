#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The soft white bar on the song strip where a dropped or moved instance would go: opaque
// white down its middle, fading out to both sides.
class PatternInsertIndicator : public juce::Component
{
public:
    static constexpr int width = 10;

    PatternInsertIndicator();
    ~PatternInsertIndicator() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternInsertIndicator)
};

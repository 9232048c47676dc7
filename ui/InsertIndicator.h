#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The light-blue line a dragged track row shows where it would land.
class InsertIndicator : public juce::Component
{
public:
    static constexpr juce::uint32 colour = 0xffadd8e6;

    InsertIndicator();
    ~InsertIndicator() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InsertIndicator)
};

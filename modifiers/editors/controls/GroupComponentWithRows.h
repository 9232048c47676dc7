#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A titled group outline that stacks its children as equal rows under its title band.
class GroupComponentWithRows : public juce::GroupComponent
{
public:
    using juce::GroupComponent::GroupComponent;

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupComponentWithRows)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's look-and-feel; every other look-and-feel of the program derives from it.
class TrevantDefaultLaF : public juce::LookAndFeel_V4
{
public:
    TrevantDefaultLaF();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrevantDefaultLaF)
};

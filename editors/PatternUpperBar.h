#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;

// The pattern tool bar: pattern length, track commands, edit tool, auto-scroll and the chord
// window. The main component calls resized after the compact modifier controls change.
class PatternUpperBar : public juce::Component
{
public:
    explicit PatternUpperBar (TrevantDocument& document);
    ~PatternUpperBar() override;

    void resized() override;

private:
    TrevantDocument& document;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternUpperBar)
};

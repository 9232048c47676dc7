#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;

// The play cursor over the track rows: a 1 px line that moves itself while playing. The main
// component sets its top and height and resets its x to 0 in every layout.
class TimeIndicator : public juce::Component,
                      private juce::Timer
{
public:
    explicit TimeIndicator (TrevantDocument& document);
    ~TimeIndicator() override;

private:
    void timerCallback() override;

    TrevantDocument& document;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeIndicator)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;

// The beat ruler above the track rows, aligned with the piano rolls.
class CommonRulerView : public juce::Component
{
public:
    explicit CommonRulerView (TrevantDocument& document);
    ~CommonRulerView() override;

private:
    TrevantDocument& document;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommonRulerView)
};

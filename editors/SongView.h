#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;

// The song page at the bottom of the main component, shown in song mode only.
class SongView : public juce::Component
{
public:
    explicit SongView (TrevantDocument& document);
    ~SongView() override;

private:
    TrevantDocument& document;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongView)
};

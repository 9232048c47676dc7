#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;

// The upper bar's MIDI drag area: drags the current music out of the window as a MIDI file.
class MidiDnDComponent : public juce::Component,
                         public juce::SettableTooltipClient
{
public:
    explicit MidiDnDComponent (TrevantDocument* document);
    ~MidiDnDComponent() override;

private:
    TrevantDocument* document = nullptr;
    juce::String exportedPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDnDComponent)
};

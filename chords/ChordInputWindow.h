#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;

// The "Chord" window inside the main window: the chord input panel. Closing hides it.
class ChordInputWindow : public juce::DocumentWindow
{
public:
    ChordInputWindow (TrevantDocument& document, juce::LookAndFeel* lookAndFeel, const juce::String& title);
    ~ChordInputWindow() override;

    void closeButtonPressed() override;

private:
    TrevantDocument& document;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordInputWindow)
};
